#pragma once
// A SIP extension: the program registers at the router or home exchange as
// an IP phone and is told of every call to it. The SIP stack is libre, whose
// main loop runs on a thread of its own; the main thread hands work to it
// only through libre's message queue.
//
//  - Registration: over UDP (or TCP), digest authentication with the password
//    file's password (given once for each challenge: a registrar that
//    challenges it again has refused it), refreshed by the stack before the
//    time the registrar granted runs out. A registration that failed before it
//    was in force is tried again after a pause that doubles with each failure
//    (longer when the registrar's Retry-After asks so, up to the longest);
//    a refresh that fails is tried again by the stack, whose pauses grow too,
//    while the registrar may still hold the one in force.
//  - An INVITE is answered with 180 Ringing and posted as a call: the caller
//    from P-Asserted-Identity where there is one, else the user part of the
//    From URI; "anonymous", a user part that is not a number, or "Privacy: id"
//    make it a withheld caller. It is never answered while the user may take
//    it on a phone; a CANCEL gets 200 and 487 from the stack.
//  - The call's Reject answers it with 200 and an SDP answer (no media), and
//    hangs up with BYE 2 s later, as the modem's ATA and ATH do.
//  - A datagram that is no SIP message (malformed, cut short, too large for
//    the stack's buffer) gets a line in ringlova-lines.log and is dropped;
//    so is a request of a method we do not take, which gets 405. (The UDP
//    socket is watched from the first message that comes on it: the answer
//    to the first REGISTER, or the first request.)
//
// Lifetime: the thread runs from Start() to Stop() (or the destructor), which
// ends calls in hand (and what of them still waits for the router), frees the
// ports and waits for the thread. Setting up that fails (the port taken) is
// tried again after the pause, from the start. Main thread only.

#include "lines/line_settings.h"
#include "lines/line_source.h"
#include "lines/line_thread.h"

#include <memory>

namespace ringlova {

struct SipExtensionOptions {
    int HangUpAfterMs = 2000;  // from the 200 of a rejected call to its BYE
    // The pauses before trying again after a failure to set up or to register:
    // the first, doubled after each failure up to the longest.
    int FirstRetryMs = 5000;
    int MaxRetryMs = 300000;
    // A test of the settings: one registration, its outcome reported, then the thread ends.
    bool Probe = false;
};

class SipExtension final : public ILineSource {
public:
    // The password is the settings' Password (read from the password file by
    // the caller); none when it is not set.
    SipExtension(SipSettings settings, CallHandler onCall, StatusHandler onStatus, SipExtensionOptions options = {});
    ~SipExtension() override;
    SipExtension(const SipExtension&) = delete;
    SipExtension& operator=(const SipExtension&) = delete;

    void Start() override;
    void Stop() override;
    LineStatus Status() const override { return status_; }
    std::string Kind() const override;
    std::string Label() const override { return settings_.Label; }

    struct Shared;

private:
    SipSettings settings_;
    std::string password_;  // initialised after settings_
    CallHandler onCall_;
    StatusHandler onStatus_;
    SipExtensionOptions options_;
    LineStatus status_;
    std::shared_ptr<Shared> shared_;
    LineThread thread_;
};

}  // namespace ringlova
