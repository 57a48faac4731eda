#pragma once
// The program's windows, each created once at start-up and kept for the whole
// run, and the settings held in memory. Windows reach each other through here,
// as their handlers act on one another's controls (the name base window on its
// dialogs, the dialogs on the main window's start controls, the colour menus on
// every window).

#include "settings/settings_files.h"

namespace ringlova {

class TForm2;   // main window
class TForm3;   // name base
class TForm4;   // About
class TForm7;   // log viewer
class TForm8;   // incoming-call pop-up
class TForm9;   // on-ring options
class TForm10;  // settings
class TForm11;  // exit confirmation
class TForm13;  // add entry
class TForm14;  // change entry

struct FormSet {
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm7* Form7 = nullptr;
    TForm8* Form8 = nullptr;
    TForm9* Form9 = nullptr;
    TForm10* Form10 = nullptr;
    TForm11* Form11 = nullptr;
    TForm13* Form13 = nullptr;
    TForm14* Form14 = nullptr;
};

// The windows of this run. Filled by the program entry (or a test) as it
// creates them; a window not created is null.
FormSet& Forms();

// Settings held in memory and the two dialog flags.
struct HeldState {
    MainSettings Main;
    RingSettings Ring;
    bool SettingsDialogOpen = false;
    bool OnRingDialogOpen = false;
};

HeldState& Held();

}  // namespace ringlova
