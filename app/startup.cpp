#include "app/startup.h"

#include "core/call_decision.h"
#include "common/error_report.h"
#include "core/call_log_file.h"
#include "namebase/name_base_file.h"
#include "settings/block_rules.h"
#include "settings/settings_files.h"
#include "ui/colour_schemes.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/ttimer.h"

#include <exception>

namespace ringlova {

void RunStartupSequence(TForm2& main) {
    main.Timer1->SetEnabled(false);

    if (MainSettingsMissing()) WriteMainDefaults(MainDefaults::Full);
    LoadMainSettings(Held().Main, 7);

    if (IsOn(Held().Main.MinimizeAtStart)) main.Minimera1Click();

    // A port that cannot be opened must not cost the run its on-ring settings,
    // colours and name base check: its error is shown once the rest is done.
    std::exception_ptr portError;
    if (IsOn(Held().Main.ActivateAtStart)) {
        try {
            main.StartClick();
        } catch (...) {
            portError = std::current_exception();
        }
    }

    // The blocking rules: created with nothing switched on; lines that were
    // skipped are told once, and the name base is read ahead of the first
    // call. None of it stops the start: each problem is a notice.
    try {
        CreateBlockRulesIfMissing();
    } catch (...) {
        main.ShowNotice(CurrentErrorText());
    }
    main.Decider().Prepare();
    for (const std::string& text : main.Decider().TakeNotices()) main.ShowNotice(text);

    try {
        if (RingSettingsMissing()) WriteRingDefaults(kReservedLine);
        LoadRingSettings(Held().Ring);

        EnsureLog();
        if (Forms().Form7) Forms().Form7->PrepareInBackground();  // a large log is indexed meanwhile
        ApplySavedColours();

        EnsureNameBase();
        MigrateSettingsLines();  // writes only when a line is exactly "0"
    } catch (...) {
        if (portError) RunGuarded([&portError] { std::rethrow_exception(portError); });
        throw;
    }
    if (portError) std::rethrow_exception(portError);
}

}  // namespace ringlova
