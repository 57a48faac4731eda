#include "core/call_pipeline.h"

#include "common/error_report.h"
#include "core/call_log_file.h"
#include "core/caller_id_scanner.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"

#include <climits>
#include <exception>
#include <functional>

namespace ringlova {

namespace {

std::string JoinLines(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined += '\n';
        joined += text;
    }
    return joined;
}

}  // namespace

BlockErrors::BlockErrors(std::vector<std::string> texts)
    : std::runtime_error(JoinLines(texts)), texts_(std::move(texts)) {}

int PopupCountdownOrZero(const std::string& popupSeconds) {
    const std::string text = popupSeconds + "000";
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

void ShowCallWindows(const RingSettings& ring, ICallSurroundings& surroundings, const std::string& number,
                     const std::string& name) {
    if (IsOn(ring.ShowPopup)) surroundings.ShowForCall(number, name, PopupCountdownOrZero(ring.PopupSeconds));
    if (IsOn(ring.ChangeTitle)) surroundings.SetApplicationTitle(kTitlePrefix + number);
}

std::exception_ptr ListLogAndAnnounce(const RingSettings& ring, ICallSurroundings& surroundings,
                                      NumberAnnouncer& announcer, const std::string& number,
                                      const std::string& line, const std::function<void()>& logged) {
    surroundings.AddCallLine(line);
    // The line is in the log before a digit is heard: a kill or a crash while
    // they play cannot cost the call, and the network hears of it at once.
    std::exception_ptr logError;
    try {
        AppendLogLine(line);
    } catch (...) {
        logError = std::current_exception();
    }
    if (!logError && logged) logged();
    // The number is spoken also when the log failed: the user still wants to
    // hear who calls.
    std::exception_ptr announceError;
    if (IsOn(ring.PlaySound)) {
        try {
            announcer.Announce(number);
        } catch (...) {
            announceError = std::current_exception();
        }
    }
    // A log that cannot be written matters more than a sound file that is
    // missing (which is reported again at the next call).
    if (logError) std::rethrow_exception(logError);
    return announceError;
}

CallPipeline::CallPipeline(const MainSettings& main, const RingSettings& ring, ICallSurroundings& surroundings,
                           NumberAnnouncer& announcer, IClock& clock)
    : main_(main), ring_(ring), surroundings_(surroundings), announcer_(announcer), clock_(clock) {}

void CallPipeline::HandleBlock(const char* bytes, std::uint16_t length) {
    if (length == 0) return;
    // Every match first: which of them are calls depends on all of the block's.
    CallerIdScanner scanner;
    scanner.BeginBlock(main_.SearchString);
    std::vector<std::size_t> matches;
    for (std::size_t k = 1; k <= length; ++k) {
        if (scanner.Advance(bytes[k - 1])) matches.push_back(scanner.NumberAfter(k));
    }
    dialledNumbers_.BeginBlock(main_.SearchString, bytes, length, matches);
    // A failed call must not cost the calls after it: each is handled, and
    // every failure is reported once the block is done.
    std::vector<std::string> failures;
    for (const std::size_t k : matches) {
        if (!dialledNumbers_.IsCall(bytes, k)) continue;
        try {
            const std::string raw = CallerIdScanner::CaptureNumber(bytes, length, k);
            HandleCall(CallerIdScanner::CleanNumber(raw), raw);
        } catch (...) {
            failures.push_back(CurrentErrorText());
        }
    }
    // The viewer is refreshed once, after the whole block: it then shows what
    // a refresh after every byte would leave on the screen, without reading
    // the log once per byte of a burst, and what failed calls logged is shown too.
    try {
        surroundings_.RefreshViewer();
    } catch (...) {
        failures.push_back(CurrentErrorText());
    }
    if (!failures.empty()) throw BlockErrors(std::move(failures));
}

void CallPipeline::HandleNetworkCall(const NetworkCall& call) {
    const CallDecision decision = decider_.Decide(call.Number, false, clock_.Now());
    for (const std::string& text : decider_.TakeNotices()) surroundings_.ShowNotice(text);
    RingSettings ring = ring_;
    if (decision.quiet) ring.ShowPopup = ring.PlaySound = "0";
    surroundings_.NoteCall({call.Number, call.Name, call.Rejected, decision.entry.found && decision.entry.ignore});
    ShowNetworkCall(ring, surroundings_, announcer_, call);
}

void CallPipeline::HandleCall(const std::string& number, const std::string& rawNumber,
                              const CallOrigin& origin) {
    // 1. Time and date, when the call is recognised.
    const LocalDateTime now = clock_.Now();
    const std::string dateText = FormatShortDate(now);
    const std::string timeText = FormatLongTime(now);

    // 2. and 3. First name, the name base and the reject decision: the last
    // matching entry decides; an empty name keeps the first. A name base that
    // cannot be read costs the call only its entry, and is told once.
    const CallDecision decision = decider_.Decide(number, IsOn(ring_.IgnoreProtected), now);
    const bool reject = decision.reject;
    std::string name = number == kProtectedNumber ? kProtectedName : kNoName;
    if (decision.entry.found && !decision.entry.name.empty()) name = decision.entry.name;

    // 4. Reject: answer now, hang up when the timer fires (another line does
    // both itself).
    if (reject && origin.Reject) {
        origin.Reject();
    } else if (reject) {
        surroundings_.SendModemCommand(kAnswerCommand);
        surroundings_.EnableIgnoreTimer();
    }
    // Told after the modem has its answer, which must not wait for a window.
    for (const std::string& text : decider_.TakeNotices()) surroundings_.ShowNotice(text);

    // 5. The built-in number.
    if (number == kBuiltInNumber) name = kBuiltInName;

    // 6. Pop-up, 7. title; in the quiet hours neither pop-up nor sound.
    RingSettings ring = ring_;
    if (decision.quiet) ring.ShowPopup = ring.PlaySound = "0";
    surroundings_.NoteCall({number, name, reject, decision.entry.found && decision.entry.ignore});
    // A call on another line than the modem says in the pop-up which line rang.
    ShowCallWindows(ring, surroundings_, number, origin.Label.empty() ? name : name + " (" + origin.Label + ")");

    // 8. Locality, 9. the call list, 10. the log and, once the line is in
    // it, the network (which never waits or raises), 11. the spoken number,
    // which plays on while the program goes on.
    const std::string locality = FindLocality(number);
    surroundings_.CallKnown(number, name, locality);
    const std::string line = ComposeLogLine(number, timeText, dateText, name, locality);
    const std::exception_ptr announceError =
        ListLogAndAnnounce(ring, surroundings_, announcer_, number, line, [&] {
            if (!publisher_) return;
            NetworkCall call;
            call.Number = number;
            call.Name = name;
            call.Locality = locality;
            call.Time = now;
            call.Rejected = reject;
            call.Withheld = number == kProtectedNumber;
            call.Line = line;
            call.Known = decision.entry.found;
            if (call.Withheld) call.WithheldReason = WithheldReasonOf(rawNumber);
            call.SourceKind = origin.Kind;
            call.Label = origin.Label;
            publisher_->PublishCall(call);
        });
    if (announceError) std::rethrow_exception(announceError);
}

}  // namespace ringlova
