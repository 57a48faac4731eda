#pragma once
// The program's calls on the network, made from ringlova-mqtt.ini: without the
// file, or with an empty host, nothing at all (no menu change aside, no file,
// no thread). With the publish role the main window's call pipeline hands every
// logged call to the broker; with the display role each call from the broker
// is shown through the main window's surroundings (pop-up, title, call list,
// digits, log line, as ringning.ini says) and the window never opens its port.
// "Nätverk..." at the end of the Inställningar menu edits the file; saving it
// starts the network anew with the new settings.
//
// Lifetime: one for the run, made after the windows and before the start-up
// sequence (so a display never starts listening); it must not outlive the
// main window. Thread: the user-interface thread only.

#include <memory>

class QAction;

namespace ringlova {

class MqttNetwork;
struct NetworkCall;
class TForm2;
class TNetworkDialog;

class ProgramNetwork {
public:
    explicit ProgramNetwork(TForm2& main);
    ~ProgramNetwork();
    ProgramNetwork(const ProgramNetwork&) = delete;
    ProgramNetwork& operator=(const ProgramNetwork&) = delete;

    // Stops what runs, reads the file and starts what it says. Raises (for the
    // caller's RunGuarded) when the settings are refused; nothing runs then.
    void Start();

    QAction* Natverk = nullptr;
    TNetworkDialog* Dialog() { return dialog_.get(); }

private:
    void Stop();
    void Show(const NetworkCall& call);

    TForm2& main_;
    std::unique_ptr<TNetworkDialog> dialog_;
    std::unique_ptr<MqttNetwork> network_;
};

}  // namespace ringlova
