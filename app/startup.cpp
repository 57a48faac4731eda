#include "app/startup.h"

#include "app/startup_errors.h"
#include "core/call_decision.h"
#include "core/call_log_file.h"
#include "namebase/name_base_file.h"
#include "settings/block_rules.h"
#include "settings/settings_files.h"
#include "ui/colour_schemes.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/parts/ttimer.h"

#include <algorithm>

namespace ringlova {

void RunStartupSequence(TForm2& main, StartupErrors& errors) {
    main.Timer1->SetEnabled(false);

    // Settings that cannot be written as defaults are the defaults, for this run.
    if (errors.Run([] {
            if (MainSettingsMissing()) WriteMainDefaults(MainDefaults::Full);
        }))
        errors.Run([] { LoadMainSettings(Held().Main, 7); });
    else
        Held().Main = MainDefaultSettings();

    if (IsOn(Held().Main.MinimizeAtStart)) errors.Run([&main] { main.Minimera1Click(); });
    if (IsOn(Held().Main.ActivateAtStart)) errors.Run([&main] { main.StartClick(); });

    if (errors.Run([] {
            if (RingSettingsMissing()) WriteRingDefaults(kReservedLine);
        }))
        errors.Run([] { LoadRingSettings(Held().Ring); });
    else
        Held().Ring = RingDefaultSettings();

    errors.Run([] { EnsureLog(); });
    if (Forms().Form7) Forms().Form7->PrepareInBackground();  // a large log is indexed meanwhile
    errors.Run([] { ApplySavedColours(); });
    errors.Run([] {
        EnsureNameBase();
        MigrateSettingsLines();  // writes only when a line is exactly "0"
    });

    // The blocking rules: created with nothing switched on. Lines that were
    // skipped are told with the other problems of the start (and not again by
    // the calls), and the name base is read ahead of the first call.
    errors.Run([] { CreateBlockRulesIfMissing(); });
    main.Decider().Prepare();
    for (const std::string& text : main.Decider().TakeNotices()) {
        const std::vector<std::string>& told = errors.Texts();
        if (std::find(told.begin(), told.end(), text) == told.end()) errors.Add(text);  // once
    }
}

}  // namespace ringlova
