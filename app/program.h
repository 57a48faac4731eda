#pragma once
// The program's windows, each created once, in the fixed order, and kept for the
// whole run: TForm2 (the main window, first), TForm3, TForm4, TForm7, TForm8,
// TForm9, TForm10, TForm11, TForm13, TForm14. All but the main window start
// hidden. Creating the main window restores its position (ringlova.pos) and
// plugs in the start-up sequence and the three exits.
//
// The clock and the media player are made by the program entry (or a test) and
// handed to the main window; both must outlive the Program. After the windows
// come the calls on the network (app/network.h), from ringlova-mqtt.ini, the
// lines besides the modem (app/lines.h), from ringlova-lines.ini, and the
// desktop's notifications (app/desktop.h).
//
// Nothing of the start waits for a click: what goes wrong while the windows
// are made (ringlova.pos), the network starts and the start-up sequence runs,
// with what the program entry met before (`earlier`: the shipped defaults), is
// shown in one notice once the sequence has run (app/startup_errors.h).
//
// Lifetime: one Program for the run (or for a test); it registers the windows
// in Forms() and clears Forms() when it is destroyed, windows last-made first.
// Thread: the user-interface thread only.

#include "app/startup_errors.h"
#include "core/clock.h"
#include "core/media_player.h"

#include <memory>

namespace ringlova {

class TForm2;
class TForm3;
class TForm4;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm13;
class TForm14;
class ProgramLines;
class ProgramNetwork;
class ProgramDesktop;

class Program {
public:
    Program(IClock& clock, IMediaPlayer& player, StartupErrors earlier = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TForm2& Main() { return *form2_; }
    ProgramNetwork& Network() { return *network_; }
    ProgramLines& Lines() { return *lines_; }
    ProgramDesktop& Desktop() { return *desktop_; }
    const StartupErrors& Startup() const { return startup_; }

private:
    StartupErrors startup_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm7> form7_;
    std::unique_ptr<TForm8> form8_;
    std::unique_ptr<TForm9> form9_;
    std::unique_ptr<TForm10> form10_;
    std::unique_ptr<TForm11> form11_;
    std::unique_ptr<TForm13> form13_;
    std::unique_ptr<TForm14> form14_;
    std::unique_ptr<ProgramNetwork> network_;  // the calls on the network, beside the windows
    std::unique_ptr<ProgramLines> lines_;      // the lines besides the modem (app/lines.h)
    std::unique_ptr<ProgramDesktop> desktop_;  // notifications and the desktop dialog
};

}  // namespace ringlova
