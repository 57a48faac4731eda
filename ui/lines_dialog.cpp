/*
 * Edits the settings of two call sources, the router's call monitor and a SIP extension, and can
 * test each before saving. LinjerClick reads the file into the fields through ShowSettings;
 * FieldSettings turns the fields back into a LineSettings for the tests and for SparaClick. A test
 * creates a probe object that the dialog owns and that reports through a status callback; starting
 * the test again, reopening or hiding the dialog destroys it. Saving writes a typed password to
 * its own file first, then the settings, and finally calls OnSaved.
 */
#include "ui/lines_dialog.h"

#include "lines/call_monitor.h"
#include "lines/sip_extension.h"
#include "common/cp1252.h"
#include "common/password_file.h"
#include "net/mqtt_settings.h"
#include "ui/parts/dialog_layout.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/password_hint.h"
#include "ui/text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ringlova {

namespace {

// The settings' texts are UTF-8, unlike the exception texts, which are CP1252 and go through
// FromCp1252. The overload for a field also trims it, so a field of spaces alone counts as empty.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }
std::string Utf8(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

QLineEdit* PortField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // The pattern limits only the length and the characters: 99999 can be typed and a field can be
    // left empty. PortOf checks the range.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), field));
    field->setMaximumWidth(70);
    return field;
}

// An empty field gives 0 from toInt, so it is refused when low is 1 and accepted when low is 0;
// 70000 is refused in both cases. The message is built in CP1252, as the handlers that show it
// expect.
int PortOf(const QLineEdit* field, const char* name, int low) {
    const int port = field->text().toInt();
    if (port < low || port > 65535) {
        throw LineSettingsError(std::string(name) + " m\xE5ste vara " + std::to_string(low) + "-65535");  // måste
    }
    return port;
}

QLabel* ResultLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Status texts are partly made up outside the dialog, so they are shown literally and not
    // interpreted as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The dialog's size follows its layout (SetFixedSize below), so room is reserved here to keep
    // it from jumping when a short result appears or is cleared.
    label->setMinimumHeight(34);
    label->setMinimumWidth(380);
    return label;
}

void ShowResult(QLabel* label, bool good, const QString& text) {
    label->setStyleSheet(good ? QStringLiteral("color: #006400;") : QStringLiteral("color: #b00000;"));
    label->setText(text);
}

}  // namespace

// A password already present, such as one just typed, takes precedence over the file. With neither
// a password nor a file name, Password stays unset.
void LoadSipPassword(SipSettings& settings) {
    if (!settings.Password && !settings.PasswordFile.empty()) settings.Password = ReadPasswordFile(settings.PasswordFile);
}

TLinesDialog::TLinesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Linjer"));
    setFont(DialogDefaultFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    MonitorHost = new QLineEdit(this);
    MonitorHost->setPlaceholderText(QStringLiteral("tomt: ingen samtalsmonitor"));
    MonitorPort = PortField(this);
    MonitorLabel = new QLineEdit(this);
    MonitorResult = ResultLabel(this);
    TestaMonitor = MakeButton(QStringLiteral("&Testa"), this);

    SipRegistrar = new QLineEdit(this);
    SipRegistrar->setPlaceholderText(QStringLiteral("tomt: ingen SIP-anknytning"));
    SipPort = PortField(this);
    SipUser = new QLineEdit(this);
    SipPassword = new QLineEdit(this);
    SipPassword->setEchoMode(QLineEdit::Password);
    SipPasswordFile = new QLineEdit(this);
    SipPasswordFile->setPlaceholderText(QStringLiteral("ringlova-sip.pwd för ett lösenord här"));
    SipLabel = new QLineEdit(this);
    SipLocalPort = PortField(this);
    SipLocalPort->setPlaceholderText(QStringLiteral("0: valfri"));
    SipResult = ResultLabel(this);
    TestaSip = MakeButton(QStringLiteral("T&esta"), this);

    auto* monitorBox = new QGroupBox(QStringLiteral("Routerns samtalsmonitor"), this);
    auto* monitorForm = new QFormLayout(monitorBox);
    monitorForm->addRow(QStringLiteral("Router:"), MonitorHost);
    monitorForm->addRow(QStringLiteral("Port:"), MonitorPort);
    monitorForm->addRow(QStringLiteral("Namn:"), MonitorLabel);
    auto* monitorNote = new QLabel(QStringLiteral("Samtalsmonitorn kan inte avvisa samtal: det kräver modemet eller SIP. "
                                                  "Slå på den genom att ringa #96*5* från en telefon på routern."),
                                   monitorBox);
    monitorNote->setTextFormat(Qt::PlainText);
    monitorNote->setWordWrap(true);
    monitorForm->addRow(monitorNote);
    monitorForm->addRow(TestaMonitor, MonitorResult);

    auto* sipBox = new QGroupBox(QStringLiteral("SIP-anknytning (IP-telefon på routern)"), this);
    auto* sipForm = new QFormLayout(sipBox);
    sipForm->addRow(QStringLiteral("Registrar:"), SipRegistrar);
    sipForm->addRow(QStringLiteral("Port:"), SipPort);
    sipForm->addRow(QStringLiteral("Användarnamn:"), SipUser);
    sipForm->addRow(QStringLiteral("Lösenord:"), SipPassword);
    sipForm->addRow(QStringLiteral("Lösenordsfil:"), SipPasswordFile);
    sipForm->addRow(QStringLiteral("Namn:"), SipLabel);
    sipForm->addRow(QStringLiteral("Lokal port:"), SipLocalPort);
    sipForm->addRow(TestaSip, SipResult);

    Avbryt = MakeButton(QStringLiteral("&Avbryt"), this);
    Spara = MakeButton(QStringLiteral("S&para"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Avbryt);
    buttons->addWidget(Spara);

    auto* column = new QVBoxLayout(this);
    column->addWidget(monitorBox);
    column->addWidget(sipBox);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(TestaMonitor, &QPushButton::clicked, this, [this] { RunGuarded([this] { TestaMonitorClick(); }); });
    connect(TestaSip, &QPushButton::clicked, this, [this] { RunGuarded([this] { TestaSipClick(); }); });
    connect(Spara, &QPushButton::clicked, this, [this] { RunGuarded([this] { SparaClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
    // Gives the fields and shown_ the default values, so that FieldSettings has something valid to
    // start from before LinjerClick has read the file.
    ShowSettings(LineSettings{});
}

// Defined here, where the included headers make the probe types complete, as the smart pointers
// need in order to delete them.
TLinesDialog::~TLinesDialog() = default;

void TLinesDialog::ShowSettings(const LineSettings& s) {
    // Kept as the base for FieldSettings, so that settings without a field of their own here
    // survive a save.
    shown_ = s;
    MonitorHost->setText(Utf8(s.CallMonitor.Host));
    MonitorPort->setText(QString::number(s.CallMonitor.Port));
    MonitorLabel->setText(Utf8(s.CallMonitor.Label));
    SipRegistrar->setText(Utf8(s.Sip.Registrar));
    SipPort->setText(QString::number(s.Sip.Port));
    SipUser->setText(Utf8(s.Sip.User));
    // The password itself is never put into the field; the placeholder gives a hint based on the
    // file name instead. A field left empty therefore means "not changed".
    SipPassword->clear();
    SipPassword->setPlaceholderText(SavedPasswordHint(s.Sip.PasswordFile));
    SipPasswordFile->setText(Utf8(s.Sip.PasswordFile));
    SipLabel->setText(Utf8(s.Sip.Label));
    SipLocalPort->setText(QString::number(s.Sip.LocalPort));
}

void TLinesDialog::LinjerClick() {
    // Probes are dropped before the results are cleared, so that a test from an earlier use does
    // not report into the freshly filled dialog.
    monitorProbe_.reset();
    sipProbe_.reset();
    MonitorResult->clear();
    SipResult->clear();
    try {
        // A value the file does not allow is shown beside its source, with
        // the rest of the file as written, to be mended here.
        const LineSettingsBySource read = ReadLineSettingsBySource();
        ShowSettings(read.AsWritten);
        if (!read.CallMonitorProblem.empty()) ShowResult(MonitorResult, false, FromCp1252(read.CallMonitorProblem));
        if (!read.SipProblem.empty()) ShowResult(SipResult, false, FromCp1252(read.SipProblem));
    } catch (const std::exception& error) {
        // The read as a whole failed, so there is nothing as written to show: the defaults take
        // its place.
        ShowSettings(LineSettings{});
        ShowResult(MonitorResult, false, FromCp1252(error.what()));
    }
    // A dialog that is already open is refilled and raised where it stands, without being centred
    // again.
    if (!isVisible()) {
        adjustSize();
        CentreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

// Starts from the settings last shown and overwrites what has a field. Throws LineSettingsError
// for a port out of range in either group, so a wrong SIP port also stops the monitor test.
LineSettings TLinesDialog::FieldSettings() const {
    LineSettings s = shown_;
    s.CallMonitor.Host = Utf8(MonitorHost);
    s.CallMonitor.Port = PortOf(MonitorPort, "port", 1);
    // A blank name falls back to the default label, taken from a freshly constructed settings
    // object.
    s.CallMonitor.Label = Utf8(MonitorLabel).empty() ? CallMonitorSettings{}.Label : Utf8(MonitorLabel);
    s.Sip.Registrar = Utf8(SipRegistrar);
    s.Sip.Port = PortOf(SipPort, "port", 1);
    s.Sip.User = Utf8(SipUser);
    s.Sip.PasswordFile = Utf8(SipPasswordFile);
    s.Sip.Label = Utf8(SipLabel).empty() ? SipSettings{}.Label : Utf8(SipLabel);
    // An empty local port means 0, the same as typing 0; the other two ports must be filled in.
    s.Sip.LocalPort = SipLocalPort->text().isEmpty() ? 0 : PortOf(SipLocalPort, "lokal port", 0);
    // Unset means that no new password was typed. A typed one is taken untrimmed, unlike the other
    // texts, since spaces may belong to it.
    s.Sip.Password.reset();
    if (!SipPassword->text().isEmpty()) s.Sip.Password = SipPassword->text().toStdString();
    return s;
}

void TLinesDialog::TestaMonitorClick() {
    // The previous probe goes first, so that only one monitor test exists at a time.
    monitorProbe_.reset();
    LineSettings s;
    try {
        s = FieldSettings();
    } catch (const std::exception& error) {
        ShowResult(MonitorResult, false, FromCp1252(error.what()));
        return;
    }
    if (!s.CallMonitor.Enabled()) {
        ShowResult(MonitorResult, false, QStringLiteral("Ingen router angiven."));
        return;
    }
    ShowResult(MonitorResult, true, QStringLiteral("Ansluter till %1:%2 ...").arg(Utf8(s.CallMonitor.Host)).arg(s.CallMonitor.Port));
    // Stays disabled until the callback gets a status other than Connecting, or until the dialog
    // is hidden.
    TestaMonitor->setEnabled(false);
    CallMonitorOptions options;
    options.Probe = true;
    // The call handler is empty, as a test only needs the line's status. The callback captures
    // this, which works because the dialog owns the probe.
    monitorProbe_ = std::make_unique<CallMonitor>(
        s.CallMonitor, ILineSource::CallHandler{},
        [this](const LineStatus& status) {
            if (status.State == LineState::Connecting) return;
            TestaMonitor->setEnabled(true);
            if (status.State == LineState::Ready) {
                ShowResult(MonitorResult, true, QStringLiteral("Samtalsmonitorn svarar: samtal till routern visas."));
            } else {
                ShowResult(MonitorResult, false, QStringLiteral("Ingen anslutning: ") + Utf8(status.Text));
            }
        },
        options);
    // Started last: the probe is already held in its member and the "Ansluter till" text is
    // already shown, so a status that arrives during Start is not overwritten by it.
    monitorProbe_->Start();
}

void TLinesDialog::TestaSipClick() {
    sipProbe_.reset();
    LineSettings s;
    // Wider than in the monitor test: loading the password and creating the extension may throw
    // too, and the catch block enables the button again in case it was already disabled.
    try {
        s = FieldSettings();
        if (!s.Sip.Enabled()) throw LineSettingsError("ingen registrar angiven");
        if (s.Sip.User.empty()) throw LineSettingsError("inget anv\xE4ndarnamn angivet");  // användarnamn
        // A port of its own, so that the test runs beside the extension in use.
        s.Sip.LocalPort = 0;
        // A password typed in the dialog is tested before it is saved; otherwise the one in the
        // named file is used.
        LoadSipPassword(s.Sip);
        SipExtensionOptions options;
        options.Probe = true;
        TestaSip->setEnabled(false);
        sipProbe_ = std::make_unique<SipExtension>(
            s.Sip, ILineSource::CallHandler{},
            [this](const LineStatus& status) {
                if (status.State == LineState::Connecting) return;
                TestaSip->setEnabled(true);
                if (status.State == LineState::Ready) {
                    ShowResult(SipResult, true, QStringLiteral("Registreringen fungerar: samtal till anknytningen visas."));
                } else {
                    ShowResult(SipResult, false, QStringLiteral("Ingen registrering: ") + Utf8(status.Text));
                }
            },
            options);
    } catch (const std::exception& error) {
        TestaSip->setEnabled(true);
        ShowResult(SipResult, false, FromCp1252(error.what()));
        return;
    }
    ShowResult(SipResult, true, QStringLiteral("Registrerar hos %1:%2 ...").arg(Utf8(s.Sip.Registrar)).arg(s.Sip.Port));
    sipProbe_->Start();
}

// Everything is checked before a file is touched. Errors from either group are shown in the SIP
// result label, including a wrong monitor port.
void TLinesDialog::SparaClick() {
    LineSettings s;
    try {
        s = FieldSettings();
        CheckLineSettings(s);
    } catch (const std::exception& error) {
        ShowResult(SipResult, false, FromCp1252(error.what()));
        return;
    }
    if (s.Sip.Password) {
        // A password typed with the file name left blank goes to the default file, and that name
        // is then saved in the settings.
        if (s.Sip.PasswordFile.empty()) s.Sip.PasswordFile = kSipPasswordFile;
        // Someone else's file (or a link) at the name is left as it is: the user chooses another name.
        const PasswordFileState state = InspectPasswordFile(s.Sip.PasswordFile);
        if (state.kind == PasswordFileState::Kind::NotOurs) {
            ShowResult(SipResult, false,
                       FromCp1252("Inte sparat: " + Utf8ToCp1252(s.Sip.PasswordFile) + " " + state.why +
                                  "; v\xE4lj en annan l\xF6senordsfil."));  // välj, lösenordsfil
            return;
        }
        // The password file is written before the settings that name it. If this throws, the
        // settings file is unchanged and the dialog stays open, with RunGuarded showing the error.
        WritePasswordFile(s.Sip.PasswordFile, std::string_view(*s.Sip.Password));
        // The password is now in its file, so the settings passed on carry only the file's name.
        s.Sip.Password.reset();
    }
    WriteLineSettings(s);
    // Hiding runs hideEvent, which drops the probes, so no test is left running when OnSaved takes
    // up the new settings. OnSaved may be unset.
    hide();
    if (OnSaved) OnSaved();
}

void TLinesDialog::AvbrytClick() { hide(); }

// Runs for saving, cancelling and the close box alike, so a test does not outlive the dialog's
// use.
void TLinesDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    monitorProbe_.reset();
    sipProbe_.reset();
    // A dropped probe reports no final status, so the buttons that its callback would have enabled
    // are enabled here.
    TestaMonitor->setEnabled(true);
    TestaSip->setEnabled(true);
}

}  // namespace ringlova
