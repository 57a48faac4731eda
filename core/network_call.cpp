#include "core/network_call.h"

#include "core/call_log_file.h"
#include "core/call_pipeline.h"

#include <exception>

namespace ringlova {

namespace {

std::string LineOf(const NetworkCall& call) {
    return ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time), call.Name,
                          call.Locality);
}

}  // namespace

std::string WithheldReasonOf(const std::string& rawNumber) {
    const std::size_t first = rawNumber.find_first_not_of(' ');
    if (first != std::string::npos && (rawNumber[first] == 'P' || rawNumber[first] == 'p')) return "private";
    return "unavailable";
}

void ShowNetworkCall(const RingSettings& onRing, ICallSurroundings& surroundings, NumberAnnouncer& announcer,
                     const NetworkCall& call) {
    RingSettings ring = onRing;
    if (call.Old) ring.ShowPopup = ring.PlaySound = ring.ChangeTitle = "0";
    // With several lines the pop-up says which one rang; the log keeps its columns.
    ShowCallWindows(ring, surroundings, call.Number,
                    call.Label.empty() ? call.Name : call.Name + " (" + call.Label + ")");
    if (!call.Old) surroundings.CallKnown(call.Number, call.Name, call.Locality);

    // The line is made here from the call's fields, so its columns are this
    // program's whatever the sender wrote.
    const std::string line = LineOf(call);
    const std::exception_ptr announceError = ListLogAndAnnounce(ring, surroundings, announcer, call.Number, line);
    surroundings.RefreshViewer();
    if (announceError) std::rethrow_exception(announceError);
}

void ShowLastNetworkCall(const RingSettings& onRing, ICallSurroundings& surroundings, const NetworkCall& call) {
    RingSettings ring = onRing;
    ring.ShowPopup = "0";
    ShowCallWindows(ring, surroundings, call.Number, call.Name);
    surroundings.AddCallLine(LineOf(call));
}

}  // namespace ringlova
