#include "app/startup.h"

#include "core/call_log_file.h"
#include "namebase/name_base_file.h"
#include "settings/settings_files.h"
#include "ui/colour_schemes.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/ttimer.h"

namespace ringlova {

void RunStartupSequence(TForm2& main) {
    main.Timer1->SetEnabled(false);

    if (!CanReadMainSettings()) WriteMainDefaults(MainDefaults::Full);
    LoadMainSettings(Held().Main, 7);

    if (IsOn(Held().Main.MinimizeAtStart)) main.Minimera1Click();
    if (IsOn(Held().Main.ActivateAtStart)) main.StartClick();

    if (!CanReadRingSettings()) WriteRingDefaults(kReservedLine);
    LoadRingSettings(Held().Ring);

    EnsureLog();
    if (Forms().Form7) Forms().Form7->PrepareInBackground();  // a large log is indexed meanwhile
    ApplySavedColours();

    EnsureNameBase();
    MigrateSettingsLines();  // writes only when a line is exactly "0"
}

}  // namespace ringlova
