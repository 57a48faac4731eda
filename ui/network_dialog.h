#pragma once
// "Nätverk": edits ringlova-mqtt.ini, the settings of the calls on the network
// (net/mqtt_settings.h), and tests a connection with the values as they stand
// in the fields, without saving them. "S&para" writes the file and hands on to
// OnSaved, which the program entry uses to start the network anew; settings
// that would keep the network from starting (a password file others can read)
// are shown in the dialog instead, and nothing is written. A password typed
// here is never shown again: saving writes it to the password file (by
// default ringlova-mqtt.pwd), readable by the user only.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "net/mqtt_settings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ringlova {

class MqttNetwork;

class TNetworkDialog : public QDialog {
    Q_OBJECT
public:
    explicit TNetworkDialog(QWidget* parent = nullptr);
    ~TNetworkDialog() override;

    std::function<void()> OnSaved;

    // Fills the fields from the file (the defaults when there is none) and shows the dialog.
    void NatverkClick();

    QLineEdit *Host, *Port, *Topic, *Username, *Password, *PasswordFile, *CaFile, *CertFile, *KeyFile, *ClientId;
    // The publisher's line id, or a display's lines separated by commas.
    QLineEdit* Lines;
    QRadioButton *RolePublish, *RoleDisplay;
    QCheckBox *HomeAssistant, *Mqtt311;
    QLabel* Result;
    QPushButton *Testa, *Avbryt, *Spara;

    void TestaClick();
    void SparaClick();
    void AvbrytClick();

    // The settings as the fields give them; raises MqttSettingsError for a bad port.
    MqttSettings FieldSettings() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ShowSettings(const MqttSettings& settings);
    void RoleChanged();
    void ShowResult(bool good, const QString& text);
    // True when the password may go to path: nothing or a password file of
    // ours is there, or the user says another file may be replaced.
    bool MayReplacePasswordFile(const std::string& path);

    std::unique_ptr<MqttNetwork> probe_;
    MqttSettings shown_;  // as read: keys without a field here are written back as they were
};

}  // namespace ringlova
