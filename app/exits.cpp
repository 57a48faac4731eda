#include "app/exits.h"

#include "app/position_file.h"
#include "ui/exit_confirmation.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/program_end.h"

namespace ringlova {

namespace {
void EndOrAsk(TForm2& main) {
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

}  // namespace ringlova
