/*
 * Switches the main window's start controls off and on as one group, taking the window from
 * Forms() and the two dialog flags from Held().
 */
#include "ui/dialog_start_controls.h"

#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/lamp.h"

#include <QAction>
#include <QMenu>

namespace ringlova {

namespace {

void SetStartStoppEnabled(TForm2& main, bool enabled) {
    // The menu bar shows the menu through its action; keep both in step.
    main.StartStopp->setEnabled(enabled);
    main.StartStopp->menuAction()->setEnabled(enabled);
}

}  // namespace

void DisableStartControls() {
    TForm2* main = Forms().Form2;
    if (!main) return;
    SetStartStoppEnabled(*main, false);
    main->Start1->setEnabled(false);
    main->Stop1->setEnabled(false);
    main->Lighton->setEnabled(false);
    main->Lightoff->setEnabled(false);
}

void RestoreStartControlsWhenNoDialogOpen() {
    // With SettingsDialogOpen cleared but OnRingDialogOpen still true, this returns with the
    // controls disabled; the on-ring dialog's own closing call then enables them.
    if (Held().SettingsDialogOpen || Held().OnRingDialogOpen) return;
    TForm2* main = Forms().Form2;
    if (!main) return;
    SetStartStoppEnabled(*main, true);
    main->Start1->setEnabled(true);
    main->Stop1->setEnabled(false);
    main->Lighton->setEnabled(true);
    main->Lightoff->setEnabled(true);
}

}  // namespace ringlova
