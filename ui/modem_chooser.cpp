/*
 * Lets the user pick a serial device, tests it on a worker thread and links the chosen COM name to
 * it. Picking a row fills the device field, ProvaClick starts the worker, and its findings and
 * outcome come back as queued calls to Finding and CheckDone. An accepted check leaves the device
 * and its command in checkedDevice_ and initString_, which AnvandClick then uses. The widgets and
 * plain fields belong to the user-interface thread; the worker shares only the atomic cancel_
 * flag. The thread must be joined before it is replaced or the window destroyed, which StopCheck
 * does.
 */
#include "ui/modem_chooser.h"

#include "common/io_error.h"
#include "serial/modem_check.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

// Findings of a full check: the port, AT, four identities, the country, and
// about two caller-ID commands; the bar is full when the check ends anyway.
constexpr int kExpectedSteps = 10;

// Puts the working directory before a relative path: "dev0" in "/home/x" becomes "/home/x/dev0".
// An empty or absolute path comes back as it is, and so does a relative one if getcwd fails.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

void WriteComLink(const std::string& portDigit, const std::string& target) {
    const std::string link = "COM" + portDigit;
    struct stat st;
    // lstat looks at the name itself and not at what it points to, so a link whose device is
    // unplugged still counts as a link and may be replaced.
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        throw IoError("kan inte skriva " + link + ": det finns redan en fil med det namnet, som inte \xE4r en l\xE4nk");
    }
    // The new link is made under a temporary name and renamed over the old one, so COMn points at
    // either the old or the new target and is never absent in between. A leftover temporary link
    // is removed first, since symlink fails if the name exists.
    const std::string temp = link + ".ny";
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) ThrowIoError("kan inte skriva", link, errno);
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        // Copied before the clean-up, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(temp.c_str());
        ThrowIoError("kan inte skriva", link, err);
    }
}

TModemChooser::TModemChooser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Välj modem"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::NonModal);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Serieportar på datorn:"), this), 0, 0, 1, 4);
    Devices = new QTreeWidget(this);
    Devices->setColumnCount(3);
    Devices->setHeaderLabels({QStringLiteral("Stabilt namn"), QStringLiteral("Enhet"), QStringLiteral("Produkt")});
    Devices->setRootIsDecorated(false);
    Devices->header()->setStretchLastSection(true);
    Devices->setMinimumHeight(110);
    grid->addWidget(Devices, 1, 0, 1, 4);

    auto* deviceLabel = new QLabel(QStringLiteral("&Enhet:"), this);
    Device = new QLineEdit(this);
    deviceLabel->setBuddy(Device);
    Uppdatera = new QPushButton(QStringLiteral("&Uppdatera"), this);
    grid->addWidget(deviceLabel, 2, 0);
    grid->addWidget(Device, 2, 1, 1, 2);
    grid->addWidget(Uppdatera, 2, 3);

    auto* portLabel = new QLabel(QStringLiteral("Som po&rt:"), this);
    PortNumber = new QComboBox(this);
    for (const char* n : {"1", "2", "3", "4"}) PortNumber->addItem(QStringLiteral("COM") + QLatin1String(n));
    portLabel->setBuddy(PortNumber);
    Prova = new QPushButton(QStringLiteral("&Prova"), this);
    grid->addWidget(portLabel, 3, 0);
    grid->addWidget(PortNumber, 3, 1);
    grid->addWidget(Prova, 3, 3);

    Progress = new QProgressBar(this);
    Progress->setRange(0, kExpectedSteps);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    grid->addWidget(Progress, 4, 0, 1, 4);
    Findings = new QPlainTextEdit(this);
    Findings->setReadOnly(true);
    Findings->setMinimumSize(520, 150);
    Findings->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    grid->addWidget(Findings, 5, 0, 1, 4);
    Result = new QLabel(this);
    Result->setTextFormat(Qt::PlainText);
    Result->setWordWrap(true);
    grid->addWidget(Result, 6, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Anvand = new QPushButton(QStringLiteral("&Använd"), this);
    Stang = new QPushButton(QStringLiteral("S&täng"), this);
    Anvand->setEnabled(false);
    buttons->addWidget(Anvand);
    buttons->addWidget(Stang);
    grid->addLayout(buttons, 7, 0, 1, 4);
    grid->setColumnStretch(2, 1);

    connect(Devices, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Without a current item the field keeps its text, so a name typed by hand stays.
        if (item) Device->setText(item->data(0, Qt::UserRole).toString());
    });
    connect(Device, &QLineEdit::textChanged, this, [this] {
        // A command was found for another device.
        if (ToCp1252(Device->text()) != checkedDevice_) Anvand->setEnabled(false);
    });
    connect(PortNumber, &QComboBox::currentIndexChanged, this, [this] {
        // ProvaClick empties initString_, so a change of port during a check does not overwrite
        // the progress text.
        if (!initString_.empty()) ShowAccepted();  // the port the link will have
    });
    connect(Uppdatera, &QPushButton::clicked, this, [this] { RunGuarded([this] { RefreshList(); }); });
    connect(Prova, &QPushButton::clicked, this, [this] { RunGuarded([this] { ProvaClick(); }); });
    connect(Anvand, &QPushButton::clicked, this, [this] { RunGuarded([this] { AnvandClick(); }); });
    connect(Stang, &QPushButton::clicked, this, [this] { close(); });
}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined first.
TModemChooser::~TModemChooser() { StopCheck(); }

void TModemChooser::Open(const std::string& portDigit) {
    const int index = PortNumber->findText(FromCp1252("COM" + portDigit));
    // A digit that is not in the list leaves the earlier port choice standing.
    if (index >= 0) PortNumber->setCurrentIndex(index);
    RefreshList();
    if (!isVisible()) show();
    raise();
    activateWindow();
}

void TModemChooser::RefreshList() {
    Devices->clear();
    for (const TSerialDevice& d : ListDevices()) {
        auto* item = new QTreeWidgetItem(Devices);
        item->setText(0, FromCp1252(d.stableName));
        item->setText(1, FromCp1252(d.device));
        item->setText(2, FromCp1252(d.product));
        // The stable name is the one to link to: it survives a new plug-in.
        item->setData(0, Qt::UserRole, FromCp1252(d.stableName.empty() ? d.device : d.stableName));
    }
    for (int c = 0; c < 2; ++c) Devices->resizeColumnToContents(c);
    if (Devices->topLevelItemCount() > 0) {
        // Goes through the currentItemChanged handler, which copies the row's name into the device
        // field and so replaces what stood there.
        Devices->setCurrentItem(Devices->topLevelItem(0));
        Result->clear();
    } else {
        Result->setText(QStringLiteral("Ingen serieport hittades. Skriv enhetens namn i fältet, eller koppla in "
                                       "modemet och välj Uppdatera."));
    }
}

void TModemChooser::ProvaClick() {
    if (Checking()) return;
    // A finished thread stays joinable until joined, and assigning a new one to worker_ before
    // that would end the program. StopCheck also sets cancel_, which is why it is cleared again
    // further down.
    StopCheck();  // the worker of the check before, long finished
    const std::string device = ToCp1252(Device->text());
    if (device.empty()) {
        Result->setText(QStringLiteral("Välj en enhet först."));
        return;
    }
    Findings->clear();
    Result->setText(QStringLiteral("Provar ") + FromCp1252(device) + QStringLiteral(" ..."));
    Anvand->setEnabled(false);
    Prova->setEnabled(false);
    Progress->setValue(0);
    steps_ = 0;
    checkedDevice_ = device;
    initString_.clear();
    cancel_ = false;
    finished_ = false;
    // The device is captured by value, so the worker never reads the field or checkedDevice_ while
    // the user edits.
    worker_ = std::thread([this, device] {
        TModemCheck check(device);
        const TModemCheckResult result = check.Run(
            [this](const std::string& line) {
                // Queued, so that Finding runs on the window's thread. The worker does not wait
                // for it, so StopCheck can block in join without a deadlock.
                QMetaObject::invokeMethod(this, [this, line] { Finding(line); }, Qt::QueuedConnection);
            },
            &cancel_);
        const bool accepted = result.outcome == TModemCheckOutcome::kAccepted;
        const std::string init = result.initString;
        QMetaObject::invokeMethod(this, [this, accepted, init] { CheckDone(accepted, init); }, Qt::QueuedConnection);
    });
}

void TModemChooser::Finding(const std::string& line) {
    Findings->appendPlainText(FromCp1252(line));
    // Stops one short of full however many findings come: the 9th and the 12th both show 9 of 10.
    // CheckDone fills the bar.
    Progress->setValue(std::min(++steps_, kExpectedSteps - 1));
}

void TModemChooser::CheckDone(bool accepted, const std::string& initString) {
    finished_ = true;
    Prova->setEnabled(true);
    Progress->setValue(kExpectedSteps);
    initString_ = accepted ? initString : std::string();
    // The field may have been edited during the check; the command holds only for the device that
    // was tested.
    Anvand->setEnabled(accepted && ToCp1252(Device->text()) == checkedDevice_);
    if (accepted) {
        ShowAccepted();
    } else {
        Result->setText(QStringLiteral("Inget kommando för nummerpresentation hittades; se raderna ovan."));
    }
}

void TModemChooser::ShowAccepted() {
    Result->setText(FromCp1252("Modemet tar " + initString_ + ". \"Anv\xE4nd\" l\xE4nkar ") +
                    PortNumber->currentText() + QStringLiteral(" till enheten och skriver kommandot i Init-fältet."));
}

void TModemChooser::AnvandClick() {
    if (initString_.empty() || Checking()) return;
    // Drops the "COM" prefix: "COM2" gives "2".
    const std::string digit = ToCp1252(PortNumber->currentText()).substr(3);
    // The link comes first: if it cannot be made, the exception leaves before OnUse is called, and
    // the window stays open.
    WriteComLink(digit, Absolute(checkedDevice_));
    if (OnUse) OnUse(digit, initString_);
    close();
}

void TModemChooser::StopCheck() {
    cancel_ = true;
    // Blocks the user interface until the check notices cancel_ and returns.
    if (worker_.joinable()) worker_.join();
}

void TModemChooser::closeEvent(QCloseEvent* event) {
    StopCheck();
    // The outcome of a stopped check may still be waiting in the event queue, so the state is set
    // here without relying on CheckDone.
    finished_ = true;
    Prova->setEnabled(true);
    event->accept();
}

// Escape reaches a dialog as reject, which by default only hides it; going through close makes
// closeEvent stop the check.
void TModemChooser::reject() { close(); }

}  // namespace ringlova
