#include "core/network_call.h"

#include "core/call_log_file.h"
#include "core/call_pipeline.h"

#include <exception>

namespace ringlova {

void ShowNetworkCall(const RingSettings& ring, ICallSurroundings& surroundings, NumberAnnouncer& announcer,
                     const NetworkCall& call) {
    if (IsOn(ring.ShowPopup)) {
        surroundings.ShowForCall(call.Number, call.Name, PopupCountdownOrZero(ring.PopupSeconds));
    }
    if (IsOn(ring.ChangeTitle)) surroundings.SetApplicationTitle(kTitlePrefix + call.Number);

    // The line is made here from the call's fields, so its columns are this
    // program's whatever the sender wrote.
    const std::string line = ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time),
                                            call.Name, call.Locality);
    surroundings.AddCallLine(line);

    std::exception_ptr announceError;
    if (IsOn(ring.PlaySound)) {
        try {
            announcer.Announce(call.Number);
        } catch (...) {
            announceError = std::current_exception();
        }
    }
    AppendLogLine(line);
    surroundings.RefreshViewer();
    if (announceError) std::rethrow_exception(announceError);
}

}  // namespace ringlova
