// The lines besides the modem, through the whole program (its windows on the
// offscreen platform, the real pipeline, name base and log):
//  - Call monitor: from a RING line written by the router to the pop-up
//    painted. Goal: p99 under 20 ms.
//  - SIP: from an INVITE sent to the extension until both its 180 has come
//    back and the pop-up is painted. Goal: p99 under 50 ms.
//  - Idle: the context switches of the lines' threads in 3 s with the call
//    monitor connected and the extension registered (SIPp as the registrar,
//    when it is installed): no polling, so none.
#include "app/program.h"
#include "bench/goal.h"
#include "bench/work_files.h"
#include "core/clock.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/free_port.h"
#include "tests/support/monitor_server.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"

#include <QApplication>
#include <QEvent>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Plays the far side of both lines from the same thread that runs the windows: a test monitor
// server stands in for the router, and a plain UDP socket sends the SIP requests. Each timed call
// takes a start time, sends, then pumps Qt events until PaintWatch holds a paint later than that
// start, for SIP also until the 180 is in. The settings files are written before Program is built,
// and the idle count comes before the first call, since calls would wake the threads being
// counted. A call that times out ends its series, and a percentile is reported only for a full
// series.
extern char** environ;

namespace {

using namespace ringlova;
using Clock = std::chrono::steady_clock;
using test::FreeLoopbackPort;
constexpr int kCalls = 50;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the value at the rounded index p * (size - 1) of a sorted copy. With 50 values and p =
// 0.99 that is 48.51 + 0.5, cut to 49: the last one, so the p99 of 50 calls is the slowest call.
// The vector must not be empty, because size() - 1 would wrap; main calls this only with kCalls
// values.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// Keeps the event loop turning while it waits, as the windows live in this thread and could not
// paint if it slept. The condition is tested before the deadline on each pass, so a result from
// the last slice still counts. A condition that is never true makes it a timed wait with live
// windows, which main uses for its pauses.
bool PumpUntil(const std::function<bool()>& done, int guardMs = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(guardMs);
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Notes when the pop-up or anything on it is painted.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && Forms().Form8) {
            // Widgets on the pop-up get paint events of their own, so the parents are followed
            // upwards from the target. The filter runs before the target receives the event, so
            // the time noted is when that paint begins; with several paints in a row the latest
            // stays.
            for (QObject* o = target; o; o = o->parent()) {
                if (o == Forms().Form8) painted = Clock::now();
            }
        }
        // False passes the event on; true would swallow it and nothing would be painted.
        return false;
    }
    Clock::time_point painted{};
};

// Context switches of the lines' threads (named "ringlova-cmon" and "ringlova-sip"), or of one of them.
long LineThreadSwitches(const std::string& only = "") {
    long total = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::string name;
        // A thread that ends during the walk leaves the name empty and is skipped below.
        std::getline(std::ifstream(base + "/comm"), name);
        if (name != "ringlova-cmon" && name != "ringlova-sip") continue;
        if (!only.empty() && name != only) continue;
        std::ifstream status(base + "/status");
        for (std::string line; std::getline(status, line);) {
            long n = 0;
            // sscanf matches from the start of the line, so the "nonvoluntary" line does not count
            // here as well. The space in the pattern also matches a tab.
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &n) == 1) total += n;
            if (std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &n) == 1) total += n;
        }
    }
    ::closedir(tasks);
    return total;
}

std::string Invite(int n, int localPort, int myPort) {
    const std::string branch = "z9hG4bK-bench-" + std::to_string(n);
    const std::string common = "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(myPort) + ";branch=" + branch +
                               "\r\nFrom: <sip:0812345678@router.test>;tag=b" + std::to_string(n) +
                               "\r\nTo: <sip:620@router.test>\r\nCall-ID: bench-" + std::to_string(n) +
                               "@127.0.0.1\r\nMax-Forwards: 70\r\n";
    return "INVITE sip:620@127.0.0.1:" + std::to_string(localPort) + " SIP/2.0\r\n" + common +
           "CSeq: 1 INVITE\r\nContact: <sip:router@127.0.0.1:" + std::to_string(myPort) +
           ">\r\nContent-Length: 0\r\n\r\n";
}

// A CANCEL is matched to its INVITE by the same request URI, branch, Call-ID and From, so it is
// made from the same text with only the method changed, in the request line and in CSeq. The CSeq
// number stays 1.
std::string Cancel(int n, int localPort, int myPort) {
    std::string invite = Invite(n, localPort, myPort);
    invite.replace(0, 6, "CANCEL");
    const auto cseq = invite.find("CSeq: 1 INVITE");
    invite.replace(cseq, 14, "CSeq: 1 CANCEL");
    return invite;
}

// The ACK of a final answer other than 200: the INVITE's branch, and the To header as answered.
std::string Ack(int n, int localPort, int myPort, const std::string& response) {
    std::string ack = Invite(n, localPort, myPort);
    ack.replace(0, 6, "ACK");
    ack.replace(ack.find("CSeq: 1 INVITE"), 14, "CSeq: 1 ACK");
    // The line break in the search keeps it to the start of a header line, and to + 2 steps over
    // that break to find the end of the line. The answered To can carry a tag that the INVITE
    // lacked. If the response has no To, end is npos and the INVITE's own stays.
    const auto to = response.find("\r\nTo:");
    const auto end = to == std::string::npos ? to : response.find("\r\n", to + 2);
    const auto mine = ack.find("\r\nTo:");
    if (end != std::string::npos) ack.replace(mine, ack.find("\r\n", mine + 2) - mine, response.substr(to, end - to));
    return ack;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Declared before program, so it is destroyed after it: the folder outlasts the program
    // working in it.
    bench::WorkDir dir("ringlova-lines-bench");
    const auto crlf = [](std::initializer_list<const char*> lines) {
        std::string text;
        for (const char* l : lines) text += std::string(l) + "\r\n";
        return text;
    };
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // program is built. The Swedish letters are single Latin-1 bytes.
    std::ofstream("ringlova.ini") << crlf({"[OPTION]", "Port=", "2", "Init=", "AT#CID=4", "Handle =", "NMBR =",
                                            "Aktivera=", "0", "Minimera=", "0", "Bakgrundsf\xE4rg=", "b2",
                                            "Textrutef\xE4rg=", "t1"});
    std::ofstream("ringning.ini") << crlf({"[OPTIONS2]", "Visa popupp:", "1", "0", "Spela ljud:", "0",
                                            "PLATS F\xD6R UT\xD6KNING", "\xC4ndra rubriken=", "1",
                                            "Ignorera skyddade nummer=", "0"});
    // The same number comes in the RING line and in the INVITE's From, so both lines' calls have
    // an entry here and an area code in the next file.
    std::ofstream("namnbas.dat") << crlf({":0812345678", "Nils Nilsson", "0000000000~0"});
    std::ofstream("ringlova.ort") << crlf({"08   Stockholm"});

    test::MonitorServer router;
    // This port is written to the lines' settings and is also where the INVITEs are sent; the two
    // must agree.
    const int localPort = FreeLoopbackPort();
    const int registrarPort = FreeLoopbackPort();
    pid_t sipp = -1;
    {
        const std::string scenario = std::string(RINGLOVA_SIPP_SCENARIOS) + "/registrar.xml";
        const std::string port = std::to_string(registrarPort);
        const std::string control = std::to_string(FreeLoopbackPort()), media = std::to_string(FreeLoopbackPort());
        // The pointers reach into the strings above, which therefore have to live until the spawn.
        // "-m 1" ends SIPp after one call, and "-timeout" bounds its life if none comes.
        const char* args[] = {"sipp", "-sf", scenario.c_str(), "-i", "127.0.0.1", "-p", port.c_str(), "-m", "1",
                              "-nostdin", "-timeout", "30s", "-cp", control.c_str(), "-mp", media.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns an error number instead of setting errno. The pid is put back to -1
        // on failure, which the clean-up at the end relies on.
        if (posix_spawnp(&sipp, "sipp", &actions, nullptr, const_cast<char**>(args), environ) != 0) sipp = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    std::ofstream("ringlova-lines.ini") << "[callmonitor]\nhost = 127.0.0.1\nport = " << router.Port()
                                        << "\n\n[sip]\nregistrar = 127.0.0.1\nport = " << registrarPort
                                        << "\nuser = 620\npassword_file = sip.pwd\nlocal_port = " << localPort
                                        << "\nexpiry = 3600\n";
    std::ofstream("sip.pwd") << "hemligt\n";
    ::chmod("sip.pwd", 0600);

    SystemClock clock;
    test::FakeMediaPlayer player;
    player.record = false;
    Program program(clock, player);
    program.Main().show();
    PumpUntil([&] { return !program.Main().Timer1->Enabled() && router.Clients() == 1; });
    PaintWatch paints;
    app.installEventFilter(&paints);

    // Idle.
    // Registered (or given up on, without SIPp) before the quiet time is counted.
    PumpUntil([] { return false; }, 1000);
    // Taken after a second of settling, so that the start-up's own switches are not in the
    // difference.
    const long before = LineThreadSwitches(), sipBefore = LineThreadSwitches("ringlova-sip");
    PumpUntil([] { return false; }, 3000);
    const long idle = LineThreadSwitches() - before;
    bench::ReportFigure("of which the SIP thread's", static_cast<double>(LineThreadSwitches("ringlova-sip") - sipBefore), "");

    // The call monitor.
    std::vector<double> monitor;
    for (int i = 0; i < kCalls; ++i) {
        Forms().Form8->hide();
        // Lets the hiding and any paint still queued from the last call go by before the watch is
        // cleared; a late one would otherwise pass for this call's.
        PumpUntil([] { return false; }, 5);
        paints.painted = {};
        const auto sent = Clock::now();
        router.Send(test::MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
        // On a time-out the series stays short, and the report below gives the count instead of a
        // percentile.
        if (!PumpUntil([&] { return paints.painted > sent; })) break;
        monitor.push_back(Ms(paints.painted - sent));
    }

    // The SIP extension.
    std::vector<double> sip;
    // Non-blocking, because recv is called between event passes: a blocking one would hold up the
    // very paint being waited for.
    const int fd = test::BoundLoopbackSocket(SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in me{};
    socklen_t length = sizeof me;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &length);
    const int myPort = ntohs(me.sin_port);
    const sockaddr_in to = test::LoopbackAddress(localPort);
    const auto send = [&](const std::string& text) {
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    for (int i = 0; i < kCalls; ++i) {
        Forms().Form8->hide();
        PumpUntil([] { return false; }, 5);
        char buffer[4096];
        // Empties the socket of answers left from the call before, whose 180 would otherwise be
        // taken for this one's.
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        paints.painted = {};
        Clock::time_point ringing{};
        const auto sent = Clock::now();
        send(Invite(i, localPort, myPort));
        const bool done = PumpUntil([&] {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // "SIP/2.0 180 " is 12 characters long, and the length test keeps the comparison
            // within the bytes received. Other answers, such as a 100, are read and passed over.
            if (n > 12 && std::string(buffer, 12) == "SIP/2.0 180 ") ringing = Clock::now();
            return ringing > sent && paints.painted > sent;
        });
        if (!done) break;
        // The two may come in either order and the later one counts: a 180 after 2 ms and a paint
        // after 12 ms give 12 ms.
        sip.push_back(Ms(std::max(ringing, paints.painted) - sent));
        // The caller gives up; the 487 for its INVITE is acknowledged, so nothing is sent again.
        send(Cancel(i, localPort, myPort));
        // Answers other than the 487, such as the 200 for the CANCEL, are skipped. If no 487 comes
        // within 2 s, the next call starts anyway.
        PumpUntil([&] {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
            if (n <= 0) return false;
            const std::string response(buffer, static_cast<std::size_t>(n));
            if (response.rfind("SIP/2.0 487", 0) != 0) return false;
            send(Ack(i, localPort, myPort, response));
            return true;
        }, 2000);
    }
    ::close(fd);

    if (monitor.size() == kCalls) {
        bench::ReportGoal("call monitor: RING line to the pop-up painted, p99", Percentile(monitor, 0.99), "ms", 20);
    } else {
        std::printf("call monitor: only %zu of %d calls came to the pop-up\n", monitor.size(), kCalls);
    }
    if (sip.size() == kCalls) {
        bench::ReportGoal("SIP: INVITE to 180 and the pop-up painted, p99", Percentile(sip, 0.99), "ms", 50);
    } else {
        std::printf("SIP: only %zu of %d calls rang and came to the pop-up\n", sip.size(), kCalls);
    }
    // ReportGoal asks for a figure strictly under the goal, so with whole counts only 0 meets it.
    bench::ReportGoal("lines' threads' wake-ups in 3 s idle (call monitor connected, extension registered)",
                      static_cast<double>(idle), "", 1);
    // The test matters: kill with -1 would signal every process this user may signal. A SIPp that
    // has already ended remains a zombie until it is waited for.
    if (sipp > 0) {
        ::kill(sipp, SIGTERM);
        ::waitpid(sipp, nullptr, 0);
    }
    // Missed goals show only in the printed lines; the exit status stays 0.
    return 0;
}
