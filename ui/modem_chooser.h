#pragma once
// "Välj modem", opened from the settings dialog's button beside the port
// choice: the serial devices of this computer with their stable names and USB
// product names, the modem check (serial/modem_check.h) run in the background
// on the one chosen, its findings as they come, and "Använd", which writes the
// link COMn in the working folder to the device's stable name (the COMn rule),
// ticks port n in the settings dialog and puts the accepted command into its
// Init field. Nothing else changes; "&Spara" in the settings dialog saves as
// ever.
//
// A window of its own, not modal: the settings dialog stays usable. The check
// runs on a worker thread, which only posts its findings to this window;
// closing the window stops the check and waits for the worker (a second or two
// at most, the limit of one reply).
//
// Lifetime: a child of the settings dialog. Thread: the user-interface thread.

#include "serial/serial_devices.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace ringlova {

class TModemChooser : public QDialog {
    Q_OBJECT
public:
    explicit TModemChooser(QWidget* parent = nullptr);
    ~TModemChooser() override;

    // Where the devices come from (tests lay out their own).
    std::function<std::vector<TSerialDevice>()> ListDevices = [] { return ListSerialDevices(); };
    // Called by "Använd" with the port digit and the accepted command.
    std::function<void(const std::string& portDigit, const std::string& initString)> OnUse;

    // Fills the list again and chooses the first device; the port digit
    // offered is the one given (the settings dialog's ticked port).
    void Open(const std::string& portDigit);
    void RefreshList();

    // "Prova": checks the device in the field, in the background.
    void ProvaClick();
    // "Använd": writes COMn, then hands the port and command to OnUse and closes.
    void AnvandClick();
    bool Checking() const { return worker_.joinable() && !finished_; }

    QTreeWidget* Devices;
    QLineEdit* Device;
    QComboBox* PortNumber;
    QPushButton *Uppdatera, *Prova, *Anvand, *Stang;
    QProgressBar* Progress;
    QPlainTextEdit* Findings;
    QLabel* Result;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finding(const std::string& line);
    void CheckDone(bool accepted, const std::string& initString);
    void ShowAccepted();
    void StopCheck();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool finished_ = true;
    std::string checkedDevice_;  // the device the last accepted check was on
    std::string initString_;     // its accepted command
    int steps_ = 0;
};

// Makes the link COMn (n the digit) in the working directory point at target,
// replacing an earlier link, never a file or folder of that name. Raises
// IoError naming the link and the reason.
void WriteComLink(const std::string& portDigit, const std::string& target);

}  // namespace ringlova
