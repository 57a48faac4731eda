#include "app/network.h"

#include "common/cp1252.h"
#include "core/network_call.h"
#include "net/mqtt_network.h"
#include "net/mqtt_settings.h"
#include "net/net_log.h"
#include "ui/main_window.h"
#include "ui/network_dialog.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/ttimer.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace ringlova {

namespace {
constexpr int kEarlyCallPauseMs = 20;
}  // namespace

ProgramNetwork::ProgramNetwork(TForm2& main) : main_(main), dialog_(std::make_unique<TNetworkDialog>()) {
    Natverk = main.Installningar->addAction(QStringLiteral("&Nätverk..."));
    QObject::connect(Natverk, &QAction::triggered, dialog_.get(), [this] { RunGuarded([this] { dialog_->NatverkClick(); }); });
    dialog_->OnSaved = [this] { Start(); };
}

ProgramNetwork::~ProgramNetwork() { Stop(); }

void ProgramNetwork::Stop() {
    main_.SetCallPublisher(nullptr);
    network_.reset();
    main_.SetDisplayOnly(false);
}

void ProgramNetwork::Show(const NetworkCall& call) {
    // A call that comes before the start-up sequence has read ringning.ini
    // (the broker hands on what waited for this display) waits for it.
    if (main_.Timer1->Enabled()) {
        QTimer::singleShot(kEarlyCallPauseMs, dialog_.get(), [this, call] { Show(call); });
        return;
    }
    main_.ShowReceivedCall(call);
}

void ProgramNetwork::Start() {
    Stop();
    const auto settings = ReadMqttSettings();
    if (!settings || !settings->Enabled()) return;
    try {
        CheckMqttSettings(*settings);
    } catch (const std::exception& error) {
        NetLog(std::string("network not started: ") + Cp1252ToUtf8(error.what()));
        throw;
    }
    const MqttNetwork::Mode mode = MqttNetwork::ModeFor(*settings);
    if (mode == MqttNetwork::Mode::Display) {
        main_.SetDisplayOnly(true);
        network_ = std::make_unique<MqttNetwork>(*settings, mode, [this](const NetworkCall& call) { Show(call); });
    } else {
        network_ = std::make_unique<MqttNetwork>(*settings, mode);
        main_.SetCallPublisher(network_.get());
    }
}

}  // namespace ringlova
