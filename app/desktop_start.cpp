#include "app/desktop_start.h"

#include "app/data_folder.h"
#include "ui/parts/message_box.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <exception>

namespace ringlova {

namespace {

// Debian 12 carries Qt's Swedish only as the older qt_sv, which still files
// the multi-line text fields' menu (Memo1, Memo2) under that class's former
// name; ask for those texts under it when the current one has none.
class SwedishQtTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QWidgetTextControl") == 0) {
            text = QTranslator::translate("QTextControl", sourceText, disambiguation, n);
        }
        return text;
    }
};

}  // namespace

bool LoadQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Newer Qt releases split qt_sv into qtbase_sv and its siblings.
    for (const QString& name : {QStringLiteral("qtbase_sv"), QStringLiteral("qt_sv")}) {
        auto* translator = new SwedishQtTranslator(&app);
        if (translator->load(name, folder)) return QCoreApplication::installTranslator(translator);
        delete translator;
    }
    return false;
}

bool PrepareDataFolder(const CommandLine& commandLine, StartupErrors& errors) {
    try {
        if (commandLine.folder == CommandLine::Folder::UserData) EnterDataFolder(UserDataFolder());
        if (commandLine.folder == CommandLine::Folder::Named) EnterDataFolder(commandLine.namedFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ringlova: %s\n", FromCp1252(e.what()).toLocal8Bit().constData());
        ShowErrorText(FromCp1252(e.what()));
        return false;
    }
    errors.Run([&errors] {
        const auto defaults = DefaultsFolder(QCoreApplication::applicationFilePath().toStdString());
        if (defaults) CopyMissingDefaults(*defaults, [&errors](const IoError& e) { errors.Add(e.what()); });
    });
    return true;
}

}  // namespace ringlova
