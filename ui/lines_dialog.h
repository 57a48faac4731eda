#pragma once
// "Linjer": edits ringlova-lines.ini, the lines the program takes calls from
// besides the modem (lines/line_settings.h): a router's call monitor and a SIP
// extension. Each has a "Testa" button that tries the line with the values as
// they stand in the fields, without saving them, and says in plain Swedish
// what happened. "S&para" writes the file and hands on to OnSaved, which the
// program entry uses to start the lines anew. A password typed here is never
// shown again: saving writes it to the password file (by default
// ringlova-sip.pwd), readable by the user only.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "lines/line_settings.h"
#include "lines/line_source.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ringlova {

// The SIP password where the settings name a password file and carry none
// typed in: the file's first line. Raises (naming the file) when it cannot be
// read or when others may read it.
void LoadSipPassword(SipSettings& settings);

class TLinesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLinesDialog(QWidget* parent = nullptr);
    ~TLinesDialog() override;

    std::function<void()> OnSaved;

    // Fills the fields from the file (the defaults when there is none) and shows the dialog.
    void LinjerClick();

    QLineEdit *MonitorHost, *MonitorPort, *MonitorLabel;
    QLineEdit *SipRegistrar, *SipPort, *SipUser, *SipPassword, *SipPasswordFile, *SipLabel, *SipLocalPort;
    QLabel *MonitorResult, *SipResult;
    QPushButton *TestaMonitor, *TestaSip, *Avbryt, *Spara;

    void TestaMonitorClick();
    void TestaSipClick();
    void SparaClick();
    void AvbrytClick();

    // The settings as the fields give them; raises LineSettingsError for a bad port.
    LineSettings FieldSettings() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ShowSettings(const LineSettings& settings);

    LineSettings shown_;  // what the fields started from (keeps keys the dialog has no field for)
    std::unique_ptr<ILineSource> monitorProbe_, sipProbe_;
};

}  // namespace ringlova
