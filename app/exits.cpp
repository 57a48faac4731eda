/*
 * Ends the program by routes built from two steps: saving the position, where the route does that,
 * and then either asking or ending at once. An exception from SavePosition leaves the function
 * before the second step; only the session's end catches it and goes on.
 */
#include "app/exits.h"

#include "app/position_file.h"
#include "common/cp1252.h"
#include "ui/exit_confirmation.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/program_end.h"

#include <cstdio>
#include <exception>

namespace ringlova {

namespace {
void EndOrAsk(TForm2& main) {
    // Without Form11 there is nothing to ask with, so even a listening program ends at once.
    if (main.Listening() && Forms().Form11)
        Forms().Form11->ShowModal();  // "&Ja avsluta" ends the program from there
    else
        EndProgramAtOnce();
}
}  // namespace

void ExitFromMenu(TForm2& main) {
    SavePosition(main);
    EndOrAsk(main);
}

void ExitFromTrayMenu(TForm2& main) { EndOrAsk(main); }

void ExitOnClose(TForm2& main) {
    SavePosition(main);
    EndProgramAtOnce();
}

void ExitOnSessionEnd(TForm2& main) {
    try {
        SavePosition(main);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(error.what()).c_str());
    }
    EndProgramAtOnce();
}

}  // namespace ringlova
