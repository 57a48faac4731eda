#pragma once
// The program's calls on the network, made from ringlova-mqtt.ini: without the
// file, or with an empty host, nothing at all (no menu change aside, no file,
// no thread). With the publish role the main window's call pipeline hands every
// logged call to the broker; with the display role each call from the broker
// is shown through the main window's surroundings (pop-up, title, call list,
// digits, log line, as ringning.ini says; a call older than two minutes gets
// only its line in the list and the log, the broker's kept last call only the
// title and the list) and the window never opens its port.
// "Nätverk..." at the end of the Inställningar menu edits the file; saving it
// starts the network anew with the new settings.
//
// While a network runs, its state shows in the main window's status area and
// in the tray icon's tooltip; a refusal that trying again will not cure (a
// password, an ACL, TLS) is told once in a non-modal notice. Home Assistant's
// "Spärra senaste samtal" puts the last published caller into the name base
// with the reject flag.
//
// Lifetime: one for the run, made after the windows and before the start-up
// sequence (so a display never starts listening); it must not outlive the
// main window. Thread: the user-interface thread only.

#include "core/network_call.h"

#include <memory>
#include <optional>
#include <string>

class QAction;

namespace ringlova {

class MqttNetwork;
struct NetworkState;
class TForm2;
class TNetworkDialog;
class TNetworkIndicator;
class TNoticeBox;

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
    TNetworkIndicator* Indicator() { return indicator_; }
    TNoticeBox* Notice() { return notice_.get(); }
    // What the call pipeline hands its calls to while the publish role runs.
    ICallPublisher& Publisher() { return publisher_; }

private:
    // Hands each call on to the network and keeps the last one for the
    // Home Assistant button.
    class LastCallPublisher final : public ICallPublisher {
    public:
        void PublishCall(const NetworkCall& call) noexcept override;
        MqttNetwork* Network = nullptr;
        std::optional<NetworkCall> Last;
    };

    void Stop();
    void Show(const NetworkCall& call);
    void ShowState(const NetworkState& state);
    void BlockLast();

    TForm2& main_;
    std::unique_ptr<TNetworkDialog> dialog_;
    std::unique_ptr<TNoticeBox> notice_;
    TNetworkIndicator* indicator_ = nullptr;  // a child of the status bar
    std::string lastNotice_;
    LastCallPublisher publisher_;
    std::unique_ptr<MqttNetwork> network_;
};

}  // namespace ringlova
