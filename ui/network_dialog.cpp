/*
 * Lets the user edit, test and save the MQTT settings. ShowSettings carries an MqttSettings into
 * the fields and FieldSettings carries it back, with shown_ as the base so that keys without a
 * field survive the round trip. Testing and saving both start from FieldSettings and, when a
 * server is given, CheckMqttSettings; an exception there becomes red text in Result and ends the
 * action. A test then hands over to probe_, whose State handler reports later, while a save writes
 * the files, hides the dialog and calls OnSaved.
 */
#include "ui/network_dialog.h"

#include "common/password_file.h"
#include "net/mqtt_network.h"
#include "net/net_text.h"
#include "ui/parts/dialog_layout.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/message_box.h"
#include "ui/parts/password_hint.h"
#include "ui/parts/plain_text.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <stdexcept>

namespace ringlova {

namespace {

// Settings hold UTF-8, whereas the exception texts shown here are cp1252 and go through
// FromCp1252; swapping the two garbles å, ä and ö.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }
// Trims, so a field holding only spaces counts as empty. The password is read without this helper.
std::string Utf8(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

TNetworkDialog::TNetworkDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Nätverk"));
    setFont(DialogDefaultFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    Host = new QLineEdit(this);
    Host->setPlaceholderText(QStringLiteral("tomt: inget nätverk"));
    Port = new QLineEdit(this);
    // Limits typing to digits but still lets through an empty field, 0 and 99999; FieldSettings
    // checks the range.
    Port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), Port));
    Port->setMaximumWidth(70);
    Topic = new QLineEdit(this);
    // A topic with a wildcard or a line end would not be one topic.
    Topic->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^+#\\x00-\\x1f]*")), Topic));
    RolePublish = new QRadioButton(QStringLiteral("&Sänd samtalen (datorn med modemet)"), this);
    RoleDisplay = new QRadioButton(QStringLiteral("&Visa samtal från nätverket"), this);
    Username = new QLineEdit(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    PasswordFile = new QLineEdit(this);
    PasswordFile->setPlaceholderText(QStringLiteral("ringlova-mqtt.pwd för ett lösenord här"));
    CaFile = new QLineEdit(this);
    CaFile->setPlaceholderText(QStringLiteral("tomt: utan TLS"));
    CertFile = new QLineEdit(this);
    CertFile->setPlaceholderText(QStringLiteral("när brokern kräver ett klientcertifikat"));
    KeyFile = new QLineEdit(this);
    ClientId = new QLineEdit(this);
    Lines = new QLineEdit(this);
    // No line end can be entered, which matters because FieldSettings pastes this text into a
    // one-line "line = ..." entry for the parser.
    Lines->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_, -]*")), Lines));
    HomeAssistant = new QCheckBox(QStringLiteral("&Home Assistant"), this);
    Mqtt311 = new QCheckBox(QStringLiteral("MQTT &3.1.1 (för en äldre broker)"), this);
    for (QLineEdit* field : {Host, Topic, Username, Password, PasswordFile, CaFile, CertFile, KeyFile, ClientId, Lines}) {
        field->setMinimumWidth(220);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), Host);
    form->addRow(QStringLiteral("Port:"), Port);
    form->addRow(QStringLiteral("Ämne:"), Topic);
    auto* roles = new QVBoxLayout;
    roles->addWidget(RolePublish);
    roles->addWidget(RoleDisplay);
    form->addRow(QStringLiteral("Roll:"), roles);
    form->addRow(QStringLiteral("Användarnamn:"), Username);
    form->addRow(QStringLiteral("Lösenord:"), Password);
    form->addRow(QStringLiteral("Lösenordsfil:"), PasswordFile);
    form->addRow(QStringLiteral("CA-fil (TLS):"), CaFile);
    form->addRow(QStringLiteral("Certifikat:"), CertFile);
    form->addRow(QStringLiteral("Nyckelfil:"), KeyFile);
    form->addRow(QStringLiteral("Klient-id:"), ClientId);
    form->addRow(QStringLiteral("Linje(r):"), Lines);
    form->addRow(QString(), HomeAssistant);
    form->addRow(QString(), Mqtt311);

    Result = PlainLabel(new QLabel(this));  // the broker's and the system's words, never markup
    Result->setWordWrap(true);
    Result->setMinimumHeight(34);

    Testa = MakeButton(QStringLiteral("&Testa"), this);
    Avbryt = MakeButton(QStringLiteral("&Avbryt"), this);
    Spara = MakeButton(QStringLiteral("S&para"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Testa);
    buttons->addStretch();
    buttons->addWidget(Avbryt);
    buttons->addWidget(Spara);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(Result);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // TestaClick and SparaClick catch only errors from reading and checking the fields; what the
    // writing steps throw leaves SparaClick and ends up in RunGuarded.
    connect(Testa, &QPushButton::clicked, this, [this] { RunGuarded([this] { TestaClick(); }); });
    connect(Spara, &QPushButton::clicked, this, [this] { RunGuarded([this] { SparaClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
    // One connection serves both radio buttons: they share a parent and exclude each other, so
    // choosing either one toggles RolePublish.
    connect(RolePublish, &QRadioButton::toggled, this, [this] { RoleChanged(); });
    // Comes last because it touches nearly every field made above. It also selects a role, which
    // the toggled connection relies on.
    ShowSettings(MqttSettings{});
}

// Defined here, where MqttNetwork is a complete type; the header only declares it, and probe_
// could not be deleted there.
TNetworkDialog::~TNetworkDialog() = default;

// Fills every field from s and remembers s as the base for FieldSettings. The password field is
// always left empty, with only a hint in its placeholder.
void TNetworkDialog::ShowSettings(const MqttSettings& s) {
    Host->setText(Utf8(s.Host));
    Port->setText(QString::number(s.Port));
    Topic->setText(Utf8(s.Topic));
    (s.Role == MqttRole::Display ? RoleDisplay : RolePublish)->setChecked(true);
    Username->setText(Utf8(s.Username));
    Password->clear();
    Password->setPlaceholderText(SavedPasswordHint(s.PasswordFile));
    PasswordFile->setText(Utf8(s.PasswordFile));
    CaFile->setText(Utf8(s.CaFile));
    CertFile->setText(Utf8(s.CertFile));
    KeyFile->setText(Utf8(s.KeyFile));
    ClientId->setText(Utf8(s.ClientId));
    // One field serves both roles: Line "kontoret" with no Lines gives "kontoret", and an empty
    // Line with Lines kontoret and hemma gives "kontoret, hemma".
    std::string lines = s.Line;
    for (const std::string& id : s.Lines) lines += (lines.empty() ? "" : ", ") + id;
    Lines->setText(Utf8(lines));
    HomeAssistant->setChecked(s.HomeAssistant);
    Mqtt311->setChecked(s.Mqtt311);
    shown_ = s;
    // Called directly because setChecked emits no toggled signal when the role is already the
    // selected one.
    RoleChanged();
}

// Adapts hints and the Home Assistant box to the role. Disabling the box keeps its check mark, so
// FieldSettings still saves the value for a display.
void TNetworkDialog::RoleChanged() {
    const bool display = RoleDisplay->isChecked();
    ClientId->setPlaceholderText(Utf8(DefaultClientId(display ? MqttRole::Display : MqttRole::Publish)));
    // Only the computer with the modem has calls for a sensor.
    HomeAssistant->setEnabled(!display);
    Lines->setPlaceholderText(display ? QStringLiteral("tomt: en linje; flera: kontoret, hemma")
                                      : QStringLiteral("tomt: en linje; annars ett namn, t.ex. kontoret"));
}

// Ends any earlier test and reads the file anew on each call, also when the dialog is already
// open, so the fields then return to what the file says.
void TNetworkDialog::NatverkClick() {
    probe_.reset();
    Result->clear();
    try {
        // A value the file does not allow is told, and every other one shown
        // as written, so that saving mends it and loses nothing else.
        std::string refused;
        ShowSettings(ReadMqttSettings(&refused).value_or(MqttSettings{}));
        if (!refused.empty()) ShowResult(false, FromCp1252(refused));
    } catch (const std::exception& error) {
        // A file the user cannot fix here is still shown as far as it goes.
        ShowSettings(MqttSettings{});
        ShowResult(false, FromCp1252(error.what()));
    }
    // Sized and centred only when hidden; a dialog already on screen stays where the user put it
    // and is just brought to the front.
    if (!isVisible()) {
        adjustSize();  // the layout's size, so that centring counts it
        CentreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

// Starts from a copy of shown_ and overwrites what has a field. It changes nothing in the dialog,
// so a throw leaves the fields as typed.
MqttSettings TNetworkDialog::FieldSettings() const {
    MqttSettings s = shown_;
    // From here on a set Password means one typed now; SparaClick writes a password file only in
    // that case.
    s.Password.reset();
    s.Host = Utf8(Host);
    // toInt gives 0 for an empty field, so that is refused by the same test as 70000, which the
    // validator lets through.
    const int port = Port->text().toInt();
    if (port < 1 || port > 65535) throw MqttSettingsError("port m\xE5ste vara 1-65535");  // måste
    s.Port = port;
    s.Topic = Utf8(Topic).empty() ? kMqttDefaultTopic : Utf8(Topic);
    s.Role = RoleDisplay->isChecked() ? MqttRole::Display : MqttRole::Publish;
    s.Username = Utf8(Username);
    // Taken untrimmed, since spaces may belong to a password.
    if (!Password->text().isEmpty()) s.Password = Password->text().toStdString();
    s.PasswordFile = Utf8(PasswordFile);
    s.CaFile = Utf8(CaFile);
    s.CertFile = Utf8(CertFile);
    s.KeyFile = Utf8(KeyFile);
    s.ClientId = Utf8(ClientId);
    s.HomeAssistant = HomeAssistant->isChecked();
    s.Mqtt311 = Mqtt311->isChecked();
    // The same rules as the file's: "line = ..." for the publisher, "lines = ..." for a display.
    const std::string key = s.Role == MqttRole::Display ? "lines" : "line";
    // A display with "kontoret, hemma" parses "[mqtt]", then "lines = kontoret, hemma". Only Line
    // or Lines is used from the result; its other values are defaults.
    const MqttSettings parsed = ParseMqttSettings("[mqtt]\n" + key + " = " + Utf8(Lines) + "\n");
    // The other role's value is emptied, as ShowSettings would otherwise join both into the one
    // field.
    s.Line = s.Role == MqttRole::Display ? std::string() : parsed.Line;
    s.Lines = s.Role == MqttRole::Display ? parsed.Lines : std::vector<std::string>{};
    return s;
}

void TNetworkDialog::ShowResult(bool good, const QString& text) {
    Result->setStyleSheet(good ? QStringLiteral("color: #006400;") : QStringLiteral("color: #b00000;"));
    Result->setText(text);
}

// Only starts the test and returns; the outcome arrives in the State handler. Nothing is written
// to disk here.
void TNetworkDialog::TestaClick() {
    probe_.reset();
    MqttSettings s;
    try {
        s = FieldSettings();
        // An error only for a test: SparaClick accepts an empty server, which means no network.
        if (!s.Enabled()) throw MqttSettingsError("ingen server angiven");
        CheckMqttSettings(s);
    } catch (const std::exception& error) {
        ShowResult(false, FromCp1252(error.what()));
        return;
    }
    // Text and button are set before the probe exists, so that a State call, however early, has
    // the last word.
    ShowResult(true, QStringLiteral("Ansluter till %1:%2 ...").arg(Utf8(s.Host)).arg(s.Port));
    Testa->setEnabled(false);
    MqttNetwork::Handlers handlers;
    // Any state but Connected counts as a failed test, Trying included. Capturing this works
    // because the dialog owns the probe, and members are destroyed before the child widgets the
    // handler uses.
    handlers.State = [this](const NetworkState& state) {
        Testa->setEnabled(true);
        if (state.Connection == NetworkState::Link::Connected) {
            ShowResult(true, QStringLiteral("Anslutningen fungerar."));
        } else {
            // The reason in words where there is one, and what the library said.
            ShowResult(false, QStringLiteral("Ingen anslutning: ") +
                                  (state.Notice.empty() ? Utf8(state.Text)
                                                        : Utf8(state.Notice) + QStringLiteral("\n") + Utf8(state.Text)));
        }
    };
    probe_ = std::make_unique<MqttNetwork>(s, MqttNetwork::Mode::Probe, std::move(handlers));
}

// Checks first, then the password file, then the settings file. Whatever stops an earlier step
// leaves the later ones undone and the dialog open.
void TNetworkDialog::SparaClick() {
    MqttSettings s;
    try {
        s = FieldSettings();
        // What would stop the network from starting is said here, where it can be mended.
        if (s.Enabled()) CheckMqttSettings(s);
    } catch (const std::exception& error) {
        ShowResult(false, FromCp1252(error.what()));
        return;
    }
    // An empty password field leaves the password file alone, while its path is still saved as the
    // field gives it.
    if (s.Password) {
        // Put into s and not just passed on, so that the settings written below name the file the
        // password went to.
        if (s.PasswordFile.empty()) s.PasswordFile = kDefaultPasswordFile;
        if (!MayReplacePasswordFile(s.PasswordFile)) {
            ShowResult(false, QStringLiteral("Inte sparat: l\u00f6senordsfilen finns kvar som den var."));
            return;
        }
        WritePasswordFile(s.PasswordFile, *s.Password, true);
    }
    WriteMqttSettings(s);
    // OnSaved runs last, when both files are written and can be read back.
    hide();
    if (OnSaved) OnSaved();
}

bool TNetworkDialog::MayReplacePasswordFile(const std::string& path) {
    // Only NotOurs leads to a question, and any answer but Yes keeps the file. The question is
    // built as cp1252 bytes, so the UTF-8 path is converted before it is joined in.
    const PasswordFileState state = InspectPasswordFile(path);
    if (state.kind != PasswordFileState::Kind::NotOurs) return true;
    // Someone else's file, or a link to one: only the user may say it goes.
    return AskYesNo(FromCp1252("L\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes + " " + state.why +
                               ", och \xE4r inte en l\xF6senordsfil som Ringlova har skrivit. Ers\xE4tta den "
                               "med en ny l\xF6senordsfil? (En l\xE4nk ers\xE4tts sj\xE4lv; det den pekar p\xE5 "
                               "l\xE4mnas or\xF6rt.)")) == MsgAnswer::Yes;
}

// Needs no undo: the next NatverkClick fills the fields from the file again.
void TNetworkDialog::AvbrytClick() { hide(); }

// Reached by Avbryt, Spara and the close button alike. Without it, closing during a test could
// leave Testa disabled at the next opening.
void TNetworkDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    Testa->setEnabled(true);
}

}  // namespace ringlova
