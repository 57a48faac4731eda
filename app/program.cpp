/*
 * Builds the windows, the network, the other lines and the desktop part in order, and takes them
 * down again. The main window's timer is the gate: it stays off until everything stands, and when
 * it fires it runs the start-up sequence and shows what startup_ gathered. A step run through
 * startup_.Run leaves its failure there, so the building goes on.
 */
#include "app/program.h"

#include "app/desktop.h"
#include "app/exits.h"
#include "app/lines.h"
#include "app/network.h"
#include "app/position_file.h"
#include "app/startup.h"
#include "ui/about_window.h"
#include "ui/add_entry_dialog.h"
#include "ui/change_entry_dialog.h"
#include "ui/exit_confirmation.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/on_ring_dialog.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/settings_dialog.h"

#include <utility>

namespace ringlova {

Program::Program(IClock& clock, IMediaPlayer& player, StartupErrors earlier) : startup_(std::move(earlier)) {
    FormSet& forms = Forms();
    form2_ = std::make_unique<TForm2>(clock, player);
    forms.Form2 = form2_.get();
    TForm2& main = *form2_;
    // The start-up sequence needs every window: hold the timer back until they exist.
    main.Timer1->SetEnabled(false);
    main.Hooks.Timer1Timer = [this, &main] {
        RunStartupSequence(main, startup_);
        startup_.ShowNotice(main);
    };
    main.Hooks.AvslutaClick = [&main] { ExitFromMenu(main); };
    main.Hooks.Avsluta2Click = [&main] { ExitFromTrayMenu(main); };
    main.Hooks.FormCloseQuery = [&main] { ExitOnClose(main); };
    startup_.Run([&main] { RestorePosition(main); });  // FormCreate

    form3_ = std::make_unique<TForm3>();
    forms.Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>();
    forms.Form4 = form4_.get();
    form7_ = std::make_unique<TForm7>();
    form7_->SetClock(clock);  // today, for the search and the statistics
    forms.Form7 = form7_.get();
    form8_ = std::make_unique<TForm8>();
    forms.Form8 = form8_.get();
    form9_ = std::make_unique<TForm9>();
    forms.Form9 = form9_.get();
    form10_ = std::make_unique<TForm10>();
    forms.Form10 = form10_.get();
    form11_ = std::make_unique<TForm11>();
    forms.Form11 = form11_.get();
    form13_ = std::make_unique<TForm13>();
    forms.Form13 = form13_.get();
    form14_ = std::make_unique<TForm14>();
    forms.Form14 = form14_.get();
    network_ = std::make_unique<ProgramNetwork>(main);
    startup_.Run([this] { network_->Start(); });
    // The network comes first because its menu item marks the place for this one's.
    lines_ = std::make_unique<ProgramLines>(main, network_->Natverk);
    startup_.Run([this] { lines_->Start(); });
    desktop_ = std::make_unique<ProgramDesktop>(main);
    // The sequence switches the timer off as its first step, so it runs once; a display role set
    // by network_->Start is already in force by then.
    main.Timer1->SetEnabled(true);
}

Program::~Program() {
    // These parts hold the main window, so they go while it still exists.
    lines_.reset();
    desktop_.reset();
    network_.reset();
    // Cleared before the windows go, so nothing finds a destroyed window through Forms().
    Forms() = {};
    form14_.reset();
    form13_.reset();
    form11_.reset();
    form10_.reset();
    form9_.reset();
    form8_.reset();
    form7_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
}

}  // namespace ringlova
