/*
 * Adds the blocking rules, contact import and CSV export to a menu and carries out the last two. A
 * menu item asks for a path through ChooseFile, where an empty path means cancelled, and hands it
 * to ImportContactsFrom or ExportNameBaseTo. The import first works out a plan, and applies it
 * only after the user has said Yes to its summary.
 */
#include "ui/namebase_extras.h"

#include "namebase/contacts_import.h"
#include "ui/block_rules_dialog.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/message_box.h"
#include "ui/text.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace ringlova {

namespace {

// Empty until SetChooser is called; ChooseFile then falls back to the desktop's dialog. Setting an
// empty chooser brings the dialog back.
FileChoiceSeam::Chooser& InstalledChooser() {
    static FileChoiceSeam::Chooser chooser;
    return chooser;
}

QString ChooseFile(QWidget& owner, bool save) {
    if (InstalledChooser()) return InstalledChooser()(save);
    if (save) {
        return QFileDialog::getSaveFileName(&owner, QStringLiteral("Exportera namnbasen"),
                                            QStringLiteral("namnbas.csv"), QStringLiteral("CSV (*.csv)"));
    }
    return QFileDialog::getOpenFileName(&owner, QStringLiteral("Importera kontakter"), QString(),
                                        QStringLiteral("Kontakter (*.vcf *.vcard *.csv);;Alla filer (*)"));
}

// Encodes the path as the file system expects it, so that names with letters such as å still find
// their file.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

namespace FileChoiceSeam {
void SetChooser(Chooser chooser) { InstalledChooser() = std::move(chooser); }
}  // namespace FileChoiceSeam

TBlockRulesDialog& BlockRulesDialog(QWidget& owner) {
    // The owner's direct children are the only record of the dialog, so each owner gets its own,
    // reused while it exists and destroyed with the owner.
    auto* dialog = owner.findChild<TBlockRulesDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new TBlockRulesDialog(&owner);
        dialog->setWindowFlag(Qt::Window);
    }
    return *dialog;
}

void AddNameBaseExtras(QMenu& menu, QWidget& owner) {
    // Becomes null when the owner is destroyed, so an item chosen after that does nothing.
    QPointer<QWidget> guarded(&owner);
    auto add = [&menu](const QString& caption, std::function<void()> handler) {
        QAction* action = menu.addAction(caption);
        // The handler is copied into the connection, since the local function and its arguments
        // are gone when the user clicks. The action as context ends the connection with it.
        QObject::connect(action, &QAction::triggered, action, [handler] { RunGuarded(handler); });
    };
    menu.addSeparator();
    add(QStringLiteral("&Spärrar..."), [guarded] {
        if (guarded) BlockRulesDialog(*guarded).SparrarClick();
    });
    add(QStringLiteral("&Importera kontakter..."), [guarded] {
        if (!guarded) return;
        const QString path = ChooseFile(*guarded, false);
        if (!path.isEmpty()) ImportContactsFrom(path);
    });
    add(QStringLiteral("&Exportera till CSV..."), [guarded] {
        if (!guarded) return;
        const QString path = ChooseFile(*guarded, true);
        if (!path.isEmpty()) ExportNameBaseTo(path);
    });
}

void ImportContactsFrom(const QString& path) {
    const ImportPlan plan = PlanImport(ReadContacts(LocalPath(path)));
    if (plan.added.empty()) {
        // Nothing to answer: said without waiting.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Ringlova"),
                                    QStringLiteral("Inget nytt att importera: ") + FromCp1252(plan.Summary()) +
                                        QStringLiteral("."),
                                    QMessageBox::Ok, Forms().Form2);
        box->setTextFormat(Qt::PlainText);
        // Nothing keeps a pointer to the box, so it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        return;
    }
    const QString question = QStringLiteral("Importera kontakterna till namnbasen?\n\n") +
                             FromCp1252(plan.Summary()) + QStringLiteral(".");
    if (AskYesNo(question) != MsgAnswer::Yes) return;
    ApplyImport(plan);
    // A visible name window refills its list now; a hidden one does so when it is next activated.
    if (TForm3* window = Forms().Form3; window && window->isVisible()) window->FormActivate();
}

void ExportNameBaseTo(const QString& path) { ExportNameBaseCsv(LocalPath(path)); }

}  // namespace ringlova
