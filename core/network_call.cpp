#include "core/network_call.h"

#include "core/call_log_file.h"
#include "core/call_pipeline.h"

#include <exception>

namespace ringlova {

void ShowNetworkCall(const RingSettings& ring, ICallSurroundings& surroundings, NumberAnnouncer& announcer,
                     const NetworkCall& call) {
    ShowCallWindows(ring, surroundings, call.Number, call.Name);

    // The line is made here from the call's fields, so its columns are this
    // program's whatever the sender wrote.
    const std::string line = ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time),
                                            call.Name, call.Locality);
    const std::exception_ptr announceError = ListLogAndAnnounce(ring, surroundings, announcer, call.Number, line);
    surroundings.RefreshViewer();
    if (announceError) std::rethrow_exception(announceError);
}

}  // namespace ringlova
