/*
 * Switches start at log-in on and off through one desktop entry. The file's existence is the whole
 * state: nothing is cached, and an entry counts as enabled whatever it contains. Enabling writes
 * the text anew, so program and folder follow the latest call; failures surface as exceptions.
 */
#include "ui/parts/autostart.h"

#include "ui/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace ringlova {

namespace {

// One argument of Exec: in double quotes, with ", `, $ and \ escaped; then
// every \ once more, as the entry's string values escape it.
QString ExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Runs after the loop, so the backslashes added there are doubled as well: a$b becomes a\$b
    // and then a\\$b, and a single backslash ends up as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

[[noreturn]] void Refuse(const char* what, const QString& path, const QString& reason) {
    // Error texts are CP1252, as everywhere below the windows.
    throw std::runtime_error(std::string(what) + " " + ToCp1252(path) + ": " + ToCp1252(reason));
}

}  // namespace

QString AutostartPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/ringlova.desktop");
}

bool AutostartEnabled() { return QFileInfo::exists(AutostartPath()); }

// The option and its folder are quoted together, so a folder with spaces still arrives as one
// argument.
QString AutostartEntry(const QString& program, const QString& folder) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Ringlova\n"
                          "Comment=Shows, speaks and logs who is calling on the telephone line\n"
                          "Comment[sv]=Visar, säger och loggar vem som ringer på telefonlinjen\n"
                          "Exec=") +
           ExecArgument(program) + QLatin1Char(' ') + ExecArgument(QStringLiteral("--data-dir=") + folder) +
           QStringLiteral("\n"
                          "Icon=ringlova\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

void SetAutostart(bool enabled, const QString& program, const QString& folder) {
    const QString path = AutostartPath();
    if (!enabled) {
        QFile entry(path);
        // An entry already gone counts as success.
        if (entry.exists() && !entry.remove()) Refuse("kan inte ta bort", path, entry.errorString());
        return;
    }
    const QString folderOfEntry = QFileInfo(path).path();
    if (!QDir().mkpath(folderOfEntry)) Refuse("kan inte skapa", folderOfEntry, QStringLiteral("mappen gick inte att skapa"));
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly)) Refuse("kan inte skriva", path, entry.errorString());
    // The write needs no check of its own: QSaveFile remembers a write error and commit() then
    // fails, leaving any earlier entry as it was.
    entry.write(AutostartEntry(program, folder).toUtf8());
    if (!entry.commit()) Refuse("kan inte skriva", path, entry.errorString());
}

}  // namespace ringlova
