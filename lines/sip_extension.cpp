#include "lines/sip_extension.h"

#include "core/call_origin.h"
#include "lines/libre.h"
#include "lines/lines_log.h"
#include "lines/main_thread_post.h"
#include "lines/sip_caller.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ringlova {

namespace {

enum Message { kStop = 1, kReject = 2 };

std::string Text(const pl& p) { return p.p ? std::string(p.p, p.l) : std::string(); }

std::string ErrorText(int err) {
    char buffer[128];
    return std::string(::strerror_r(err, buffer, sizeof buffer));
}

}  // namespace

struct SipExtension::Shared {
    struct Call {
        Shared* owner = nullptr;
        int id = 0;
        sipsess* sess = nullptr;
        mbuf* offer = nullptr;
        tmr hangUp{};
        bool answered = false;
        ~Call() {
            tmr_cancel(&hangUp);
            mem_deref(sess);  // a session that was answered says BYE
            mem_deref(offer);
        }
    };

    SipSettings settings;
    std::string password;
    SipExtensionOptions options;
    MainThreadPost post;
    std::function<void(const LineStatus&)> status;               // main thread
    std::function<void(const std::string& number, int id)> call;  // main thread

    std::mutex mutex;
    std::condition_variable cv;
    mqueue* queue = nullptr;  // guarded by mutex once set
    bool started = false;     // guarded by mutex

    // The SIP thread's own.
    ::sip* stack = nullptr;
    sipsess_sock* sock = nullptr;
    sip_lsnr* listener = nullptr;
    sipreg* reg = nullptr;
    udp_helper* watch = nullptr;  // sees every datagram before the stack does
    tmr retry{};
    std::uint64_t retryMs = 0;  // the next pause; the first one after a success
    bool inForce = false;       // the registration in hand has been granted
    bool refused = false;       // the registrar's last answer was a failure
    std::set<std::string> realmsAsked;  // the password given, since the last answer
    sa local{};
    std::string registrarUri;
    std::map<int, std::unique_ptr<Call>> calls;
    int nextId = 1;
    LineState lastState = LineState::Stopped;
    std::string lastText;

    std::string Where() const { return settings.Registrar + ":" + std::to_string(settings.Port); }

    void Report(LineState state, const std::string& text, bool problem) {
        if (state == lastState && text == lastText) return;
        lastState = state;
        lastText = text;
        LinesLog(settings.Label + ": " + text);
        post.Post([this, s = LineStatus{state, text, problem}] { status(s); });
        if (options.Probe && state != LineState::Connecting) re_cancel();
    }

    void Run();
    void Watch(const sip_msg* msg);
    bool Setup();
    void Register();
    void RetryLater(std::uint64_t atLeastMs = 0);
    void Teardown();
    void Reject(int id);

    static void OnQueue(int id, void* data, void* arg);
    static bool OnDatagram(sa* src, mbuf* mb, void* arg);
    static bool OnSend(int* err, sa* dst, mbuf* mb, void* arg);
    static void OnRetry(void* arg);
    static int OnAuth(char** user, char** password, const char* realm, void* arg);
    static void OnRegistered(int err, const sip_msg* msg, void* arg);
    static void OnInvite(const sip_msg* msg, void* arg);
    static bool OnRequest(const sip_msg* msg, void* arg);
    static int OnOffer(mbuf** desc, const sip_msg* msg, void* arg);
    static int OnAnswer(const sip_msg* msg, void* arg);
    static void OnEstablished(const sip_msg* msg, void* arg);
    static void OnClosed(int err, const sip_msg* msg, void* arg);
    static void OnHangUp(void* arg);
};

void SipExtension::Shared::OnQueue(int id, void* data, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    if (id == kReject) self->Reject(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
    if (id == kStop) re_cancel();
}

// The stack drops a datagram it cannot read without a word: the first
// message that comes on the UDP socket gives it, and from then on every
// datagram is looked at here first.
void SipExtension::Shared::Watch(const sip_msg* msg) {
    if (watch || !msg || msg->tp != SIP_TRANSP_UDP || !msg->sock) return;
    udp_register_helper(&watch, static_cast<udp_sock*>(msg->sock), 0, &OnSend, &OnDatagram, this);
}

bool SipExtension::Shared::OnSend(int*, sa*, mbuf*, void*) { return false; }

bool SipExtension::Shared::OnDatagram(sa* src, mbuf* mb, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    const std::string_view bytes(reinterpret_cast<const char*>(mbuf_buf(mb)), mbuf_get_left(mb));
    if (bytes.find_first_not_of("\r\n") == std::string_view::npos) return false;  // a keepalive
    mbuf* copy = mbuf_alloc(bytes.size());
    if (!copy) return false;
    mbuf_write_mem(copy, mbuf_buf(mb), bytes.size());
    mbuf_set_pos(copy, 0);
    sip_msg* msg = nullptr;
    const int err = sip_msg_decode(&msg, copy);
    mem_deref(msg);
    mem_deref(copy);
    if (err) {
        char from[64];
        re_snprintf(from, sizeof from, "%J", src);
        LinesLog(self->settings.Label + ": " + std::to_string(bytes.size()) + " bytes from " + from +
                 " thrown away, not a SIP message (" + ErrorText(err) + "): " + LogExcerpt(bytes, 40));
    }
    return false;  // the stack has its turn, and drops it
}

bool SipExtension::Shared::Setup() {
    // The registrar's address, and the local one the system would send to it from.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int gai = ::getaddrinfo(settings.Registrar.c_str(), std::to_string(settings.Port).c_str(), &hints, &found);
    if (gai != 0) {
        Report(LineState::Waiting, "hittar inte " + settings.Registrar + ": " + ::gai_strerror(gai), true);
        return false;
    }
    sa registrar{};
    sa_set_sa(&registrar, found->ai_addr);
    const int probe = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::freeaddrinfo(found);
    sockaddr_storage mine{};
    socklen_t mineLength = sizeof mine;
    const bool routed = probe >= 0 && ::connect(probe, &registrar.u.sa, registrar.len) == 0 &&
                        ::getsockname(probe, reinterpret_cast<sockaddr*>(&mine), &mineLength) == 0;
    const int routeError = errno;
    if (probe >= 0) ::close(probe);
    if (!routed) {
        Report(LineState::Waiting, Where() + ": " + ErrorText(routeError), true);
        return false;
    }
    sa_set_sa(&local, reinterpret_cast<sockaddr*>(&mine));
    sa_set_port(&local, static_cast<std::uint16_t>(settings.LocalPort));

    int err = sip_alloc(&stack, nullptr, 32, 32, 32, "Ringlova", nullptr, nullptr);
    const sip_transp tp = settings.Transport == "tcp" ? SIP_TRANSP_TCP : SIP_TRANSP_UDP;
    if (!err) err = sip_transp_add(stack, tp, &local);
    if (!err) err = sipsess_listen(&sock, stack, 32, &OnInvite, this);
    if (!err) err = sip_listen(&listener, stack, true, &OnRequest, this);
    if (err) {
        Report(LineState::Waiting,
               "kan inte ta emot SIP p\xC3\xA5 port " + std::to_string(settings.LocalPort) + ": " + ErrorText(err),
               true);
        Teardown();  // the next attempt sets the stack up anew (the port may be free by then)
        return false;
    }
    sip_transp_laddr(stack, &local, tp, &registrar);
    // Our requests go to the address found, named as the user wrote it.
    char address[64];
    re_snprintf(address, sizeof address, "%j", &registrar);
    registrarUri = std::string("sip:") + (registrar.u.sa.sa_family == AF_INET6 ? "[" + std::string(address) + "]" : address) +
                   ":" + std::to_string(settings.Port) + (tp == SIP_TRANSP_TCP ? ";transport=tcp" : "");
    return true;
}

void SipExtension::Shared::Register() {
    reg = static_cast<sipreg*>(mem_deref(reg));
    inForce = false;
    realmsAsked.clear();
    const std::string aor = "sip:" + settings.User + "@" + settings.Registrar;
    // After a refusal its reason stays shown until the registrar answers otherwise.
    if (!refused) Report(LineState::Connecting, "registrerar " + settings.User + " hos " + Where(), false);
    const int err = sipreg_register(&reg, stack, registrarUri.c_str(), aor.c_str(), nullptr, aor.c_str(),
                                    static_cast<std::uint32_t>(settings.Expiry), settings.User.c_str(), nullptr, 0, 0,
                                    &OnAuth, this, false, &OnRegistered, this, nullptr, nullptr);
    if (err) {
        Report(LineState::Waiting, "kan inte registrera hos " + Where() + ": " + ErrorText(err), true);
        RetryLater();
    }
}

// atLeastMs: what the registrar asked for (Retry-After), within our longest pause.
void SipExtension::Shared::RetryLater(std::uint64_t atLeastMs) {
    const auto longest = static_cast<std::uint64_t>(std::max({options.MaxRetryMs, options.FirstRetryMs, 1}));
    if (retryMs == 0) retryMs = static_cast<std::uint64_t>(std::max(options.FirstRetryMs, 1));
    tmr_start(&retry, std::max(retryMs, std::min(atLeastMs, longest)), &OnRetry, this);
    retryMs = std::min(retryMs * 2, longest);
}

void SipExtension::Shared::OnRetry(void* arg) {
    auto* self = static_cast<Shared*>(arg);
    if (!self->stack && !self->Setup()) {
        self->RetryLater();
        return;
    }
    self->Register();
}

// The stack asks again for each challenge it gets. A second one for the same
// realm before any other answer means the digest was refused: giving the same
// password again would only start the same exchange over, as fast as the
// registrar answers.
int SipExtension::Shared::OnAuth(char** user, char** password, const char* realm, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    if (!self->realmsAsked.insert(realm ? realm : "").second) return EAUTH;
    const int err = str_dup(user, self->settings.User.c_str());
    return err ? err : str_dup(password, self->password.c_str());
}

void SipExtension::Shared::OnRegistered(int err, const sip_msg* msg, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    self->realmsAsked.clear();
    if (!err && msg) self->Watch(msg);
    // A 200 that grants our Contact no time has not registered it (the stack
    // would refresh it at once, and again, as fast as the registrar answers).
    const bool answered = !err && msg && msg->scode >= 200 && msg->scode < 300;
    const bool granted = answered && sipreg_proxy_expires(self->reg) > 0;
    self->refused = !granted;
    if (granted) {
        self->inForce = true;
        self->retryMs = 0;
    } else if (!self->inForce || answered) {
        // Never granted, or granted no time: this one is dropped (the stack
        // would try again only after half a minute or more, or at once), and
        // a new one made after our pause.
        std::uint64_t asked = 0;
        if (const sip_hdr* after = msg ? sip_msg_hdr(msg, SIP_HDR_RETRY_AFTER) : nullptr) {
            // Seconds, perhaps followed by a comment and parameters.
            for (std::size_t i = 0; i < after->val.l && i < 9 && after->val.p[i] >= '0' && after->val.p[i] <= '9'; ++i) {
                asked = asked * 10 + static_cast<std::uint64_t>(after->val.p[i] - '0');
            }
            asked *= 1000;
        }
        self->reg = static_cast<sipreg*>(mem_deref(self->reg));
        self->inForce = false;
        self->RetryLater(asked);
    }
    // A registration in force is refreshed by the stack before it expires
    // and, when a refresh fails, tried again with a pause that grows.
    if (err) {
        self->Report(LineState::Waiting, self->Where() + " svarar inte: " + ErrorText(err), true);
    } else if (granted) {
        self->Report(LineState::Ready, "registrerad som " + self->settings.User + " hos " + self->Where(), false);
    } else if (answered) {
        self->Report(LineState::Waiting, self->Where() + " avvisade registreringen (giltig i 0 sekunder)", true);
    } else if (msg->scode == 401 || msg->scode == 407 || msg->scode == 403) {
        self->Report(LineState::Waiting,
                     self->Where() + " tar inte emot anv\xC3\xA4ndaren " + self->settings.User +
                         " med det l\xC3\xB6senordet (" + std::to_string(msg->scode) + " " + Text(msg->reason) + ")",
                     true);
    } else if (msg->scode >= 300) {
        self->Report(LineState::Waiting,
                     self->Where() + " avvisade registreringen (" + std::to_string(msg->scode) + " " +
                         Text(msg->reason) + ")",
                     true);
    }
}

void SipExtension::Shared::OnInvite(const sip_msg* msg, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    self->Watch(msg);
    SipCallerParts parts;
    std::string assertedUser, privacy;
    if (const sip_hdr* pai = sip_msg_hdr(msg, SIP_HDR_P_ASSERTED_IDENTITY)) {
        sip_addr addr{};
        if (sip_addr_decode(&addr, &pai->val) == 0) {
            // tel:+46... has its number where a sip: URI has its host.
            assertedUser = pl_strcasecmp(&addr.uri.scheme, "tel") == 0 ? Text(addr.uri.host) : Text(addr.uri.user);
        }
    }
    if (const sip_hdr* hdr = sip_msg_hdr(msg, SIP_HDR_PRIVACY)) privacy = Text(hdr->val);
    const std::string fromUser = Text(msg->from.uri.user);
    parts.AssertedUser = assertedUser;
    parts.FromUser = fromUser;
    parts.Privacy = privacy;
    const std::string number = SipCaller(parts);

    auto call = std::make_unique<Call>();
    call->owner = self;
    call->id = self->nextId++;
    tmr_init(&call->hangUp);
    if (mbuf_get_left(msg->mb) > 0) {
        call->offer = mbuf_alloc(mbuf_get_left(msg->mb));
        if (call->offer) {
            mbuf_write_mem(call->offer, mbuf_buf(msg->mb), mbuf_get_left(msg->mb));
            mbuf_set_pos(call->offer, 0);
        }
    }
    const int err = sipsess_accept(&call->sess, self->sock, msg, 180, "Ringing", self->settings.User.c_str(),
                                   "application/sdp", nullptr, nullptr, nullptr, false, &OnOffer, &OnAnswer,
                                   &OnEstablished, nullptr, nullptr, &OnClosed, call.get(), nullptr);
    if (err) {
        LinesLog(self->settings.Label + ": INVITE not taken: " + ErrorText(err));
        sip_treply(nullptr, self->stack, msg, 500, "Server Internal Error");
        return;
    }
    LinesLog(self->settings.Label + ": call from " + (number.empty() ? std::string("a withheld number") : number) +
             " (From " + LogExcerpt(fromUser, 40) + "), ringing");
    const int id = call->id;
    self->calls[id] = std::move(call);
    self->post.Post([self, number, id] { self->call(number, id); });
}

bool SipExtension::Shared::OnRequest(const sip_msg* msg, void* arg) {
    auto* self = static_cast<Shared*>(arg);
    self->Watch(msg);
    if (pl_strcmp(&msg->met, "OPTIONS") == 0) {
        sip_reply(self->stack, msg, 200, "OK");
        return true;
    }
    if (pl_strcmp(&msg->met, "ACK") == 0) return true;  // of a transaction gone already
    LinesLog(self->settings.Label + ": request " + LogExcerpt(Text(msg->met), 20) + " thrown away");
    if (pl_strcmp(&msg->met, "BYE") == 0 || pl_strcmp(&msg->met, "CANCEL") == 0) {
        sip_reply(self->stack, msg, 481, "Call/Transaction Does Not Exist");
    } else {
        sip_reply(self->stack, msg, 405, "Method Not Allowed");
    }
    return true;
}

int SipExtension::Shared::OnOffer(mbuf**, const sip_msg*, void*) { return EPROTO; }

int SipExtension::Shared::OnAnswer(const sip_msg*, void*) { return 0; }

void SipExtension::Shared::OnEstablished(const sip_msg*, void* arg) {
    auto* call = static_cast<Call*>(arg);
    LinesLog(call->owner->settings.Label + ": rejected call answered, hanging up");
}

void SipExtension::Shared::OnClosed(int err, const sip_msg*, void* arg) {
    auto* call = static_cast<Call*>(arg);
    Shared* self = call->owner;
    LinesLog(self->settings.Label + ": call ended" + (err ? " (" + ErrorText(err) + ")" : std::string()));
    self->calls.erase(call->id);
}

void SipExtension::Shared::OnHangUp(void* arg) {
    auto* call = static_cast<Call*>(arg);
    Shared* self = call->owner;
    LinesLog(self->settings.Label + ": hung up");
    self->calls.erase(call->id);  // the session's end sends BYE
}

void SipExtension::Shared::Reject(int id) {
    const auto it = calls.find(id);
    if (it == calls.end()) {
        LinesLog(settings.Label + ": the call to reject has ended already");
        return;
    }
    Call& call = *it->second;
    if (call.answered) return;
    // An answer with a media line the caller can accept; nothing is sent or received on it.
    sdp_session* sdp = nullptr;
    sdp_media* media = nullptr;
    mbuf* desc = nullptr;
    int err = sdp_session_alloc(&sdp, &local);
    if (!err) err = sdp_media_add(&media, sdp, "audio", 9, "RTP/AVP");
    if (!err) err = sdp_format_add(nullptr, media, false, "0", "PCMU", 8000, 1, nullptr, nullptr, nullptr, false, nullptr);
    if (!err) err = sdp_format_add(nullptr, media, false, "8", "PCMA", 8000, 1, nullptr, nullptr, nullptr, false, nullptr);
    if (!err && call.offer) {
        err = sdp_decode(sdp, call.offer, true);
        mbuf_set_pos(call.offer, 0);
    }
    if (!err) err = sdp_encode(&desc, sdp, call.offer == nullptr);
    if (!err) err = sipsess_answer(call.sess, 200, "OK", desc, nullptr);
    mem_deref(desc);
    mem_deref(sdp);
    if (err) {
        LinesLog(settings.Label + ": cannot reject the call: " + ErrorText(err));
        return;
    }
    LinesLog(settings.Label + ": rejecting the call: answered, BYE in " + std::to_string(options.HangUpAfterMs) +
             " ms");
    call.answered = true;
    tmr_start(&call.hangUp, static_cast<std::uint64_t>(options.HangUpAfterMs), &OnHangUp, &call);
}

void SipExtension::Shared::Teardown() {
    tmr_cancel(&retry);
    calls.clear();
    // A session still waiting for the router (the ACK of our 200, the answer
    // to our BYE) holds itself, and with it the stack and its ports, until
    // the router answers or the stack's timer gives up: neither happens once
    // the thread's loop has ended.
    sipsess_close_all(sock);
    reg = static_cast<sipreg*>(mem_deref(reg));
    watch = static_cast<udp_helper*>(mem_deref(watch));
    listener = static_cast<sip_lsnr*>(mem_deref(listener));
    sock = static_cast<sipsess_sock*>(mem_deref(sock));
    if (stack) sip_close(stack, true);
    stack = static_cast<::sip*>(mem_deref(stack));
}

void SipExtension::Shared::Run() {
    static std::once_flag once;
    std::call_once(once, [] { libre_init(); });
    re_thread_init();
    mqueue* q = nullptr;
    const int err = mqueue_alloc(&q, &OnQueue, this);
    {
        std::lock_guard lock(mutex);
        queue = err ? nullptr : q;
        started = true;
    }
    cv.notify_all();
    if (!err) {
        tmr_init(&retry);
        tmr_start(&retry, 0, &OnRetry, this);
        re_main(nullptr);
        Teardown();
        {
            std::lock_guard lock(mutex);
            queue = nullptr;
        }
        mem_deref(q);
    }
    re_thread_close();
}

SipExtension::SipExtension(SipSettings settings, CallHandler onCall, StatusHandler onStatus,
                           SipExtensionOptions options)
    : settings_(std::move(settings)),
      password_(settings_.Password.value_or("")),
      onCall_(std::move(onCall)),
      onStatus_(std::move(onStatus)),
      options_(options) {}

SipExtension::~SipExtension() { Stop(); }

std::string SipExtension::Kind() const { return kSipKind; }

void SipExtension::Start() {
    Stop();
    auto shared = std::make_shared<Shared>();
    shared->settings = settings_;
    shared->password = password_;
    shared->options = options_;
    shared->status = [this](const LineStatus& s) {
        status_ = s;
        if (onStatus_) onStatus_(s);
    };
    const std::string label = settings_.Label;
    std::weak_ptr<Shared> weak = shared;
    shared->call = [this, label, weak](const std::string& number, int id) {
        if (!onCall_) return;
        onCall_({number, kSipKind, label, [weak, id] {
                     const auto s = weak.lock();
                     if (!s) return;
                     std::lock_guard lock(s->mutex);
                     if (s->queue) mqueue_push(s->queue, kReject, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
                 }});
    };
    shared_ = shared;
    thread_.Start("ringlova-sip", [shared] { shared->Run(); });
    std::unique_lock lock(shared->mutex);
    shared->cv.wait(lock, [&] { return shared->started; });
}

void SipExtension::Stop() {
    if (!shared_) return;
    shared_->post.Close();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->queue) mqueue_push(shared_->queue, kStop, nullptr);
    }
    // A thread stuck in a name look-up is left to end by itself.
    thread_.WaitForEnd(std::chrono::milliseconds(3000));
    shared_.reset();
    status_ = {LineState::Stopped, "stoppad", false};
}

}  // namespace ringlova
