// The call log at any size, through the real program: the windows, the
// start-up sequence, the serial component on a pseudo-terminal (the bench is
// the modem), the call pipeline and the log viewer, with a log of a million
// lines against an empty one, started in turns in the same run (medians of
// the runs are reported):
//  - the first call after start: from the caller-ID block's last byte to the
//    "ATA" of a blocked caller, less the 250 ms of silence that ends a block
//    (goal: within 1.2 times the figure with an empty log);
//  - the main thread's work for each later call (handling the block and
//    painting what it changed), with the viewer hidden and shown (goal: within
//    1.2 times the empty log's). A shown viewer repaints its rows when a
//    call's row is among them (a short log) and not when it goes below them,
//    so the same is printed against a 30-line log too, whose list is full like
//    the large log's: that ratio is what the log's size alone costs;
//  - opening the viewer: "Visa loggfilen" to the first painted rows (goal:
//    under 50 ms), and the program's anonymous memory with the viewer open and
//    a call handled (goal: under 16 MB more than with an empty log), each
//    measured in a fresh process;
//  - the name base window made active again with 100,000 unchanged entries
//    (goal: under 5 ms).
// Sound is silent; everything else is the program's own.
#include "app/program.h"
#include "bench/goal.h"
#include "bench/work_files.h"
#include "common/text_file.h"
#include "core/call_log_file.h"
#include "core/clock.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"
#include "serial/comm32.h"
#include "settings/settings_files.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/name_base_entry.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/parts/log_list.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ringlova {
namespace {

using Clock = std::chrono::steady_clock;
using bench::ReportFigure;
using bench::ReportGoal;
using bench::WriteBytes;

constexpr int kLargeLog = 1000000;
constexpr int kScreenful = 30;  // more lines than the viewer shows at once
constexpr int kRuns = 9;         // program starts per log size; medians are reported
constexpr int kLaterCalls = 6;   // calls per run with the viewer hidden, and as many shown
constexpr int kNameBaseEntries = 100000;
const char* const kBlocked = "0812345678";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A working directory as a user's: settings that listen at start on COM2,
// pop-up on, sound off, a 10,000-entry name base with the blocked caller, an
// area-code table and a log of `logLines` calls.
class Workspace {
public:
    explicit Workspace(int logLines, int nameBaseEntries = 10000) {
        SaveMainSettings({"2", "AT#CID=4", "NMBR =", "1", "0", "b2", "t1"});
        SaveRingSettings({"1", "5", "0", kReservedLine, "1", "0"});
        std::string names;
        for (int i = 0; i < nameBaseEntries; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "0%09d", 700000000 + i);
            names += test::Entry(number, "Namn Nummer " + std::to_string(nameBaseEntries - i));
        }
        names += test::Entry(kBlocked, "Telefonf\xF6rs\xE4ljare", test::kIgnored);
        WriteBytes(kNameBaseFile, names);
        WriteBytes(kAreaCodeFile, bench::AreaCodeTable());
        std::string log;
        const std::string line = ComposeLogLine("031123456", "14:05:00", "1997-03-21", "Nils Nilsson-Ekbom",
                                                "G\xF6teborg                  ");
        log.reserve(static_cast<std::size_t>(logLines) * (line.size() + 2));
        for (int i = 0; i < logLines; ++i) log += line + "\r\n";
        WriteBytes(kCallLogFile, log);
        logSize_ = log.size();
    }
    // The log as it was made, without the calls of the last run.
    void ResetLog() const {
        const std::string log = (dir_.Path() / kCallLogFile).string();
        if (::truncate(log.c_str(), static_cast<off_t>(logSize_)) != 0) throw std::runtime_error("truncate failed");
    }
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    void Enter() const { std::filesystem::current_path(dir_.Path()); }

private:
    bench::WorkDir dir_{"ringlova-calllog-bench"};  // first: the files are made in it
    std::size_t logSize_ = 0;
};

// What the program entry makes and hands to the windows: the real clock, and
// a player that plays nothing.
struct Surroundings {
    Surroundings() { player.record = false; }
    SystemClock clock;
    test::FakeMediaPlayer player;
};

// Runs the event loop, sleeping while nothing happens, until the condition
// holds (or maxMs passed). A timer looks at the condition every few
// milliseconds besides the events that wake the loop.
template <typename Condition>
bool PumpUntil(Condition done, int maxMs = 10000) {
    const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The modem: the master end of a pseudo-terminal, reached by the program as
// COM2 in the working directory. A thread of its own reads what the program
// writes and notes when it came, so the program's main thread sleeps in its
// event loop as it does for a user, and the arrival is not a poll late.
class Modem {
public:
    Modem() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
        std::filesystem::remove("COM2");
        std::filesystem::create_symlink(::ptsname(master_), "COM2");
        reader_ = std::thread([this] { Read(); });
    }
    ~Modem() {
        stop_ = true;
        reader_.join();
        ::close(master_);
    }
    void Send(const std::string& bytes) const {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("write to the pty failed");
        }
    }
    // Runs the event loop until the program has written `expected`; when the
    // byte completing it arrived, or nothing.
    std::optional<Clock::time_point> WaitFor(const std::string& expected, int maxMs = 5000) {
        std::optional<Clock::time_point> arrived;
        PumpUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto at = received_.find(expected);
                if (at == std::string::npos) return false;
                arrived = times_[at + expected.size() - 1];
                received_.erase(0, at + expected.size());
                times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(at + expected.size()));
                return true;
            },
            maxMs);
        return arrived;
    }

private:
    void Read() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            const auto now = Clock::now();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, static_cast<std::size_t>(n));
                times_.insert(times_.end(), static_cast<std::size_t>(n), now);
            }
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));  // wakes the event loop
        }
    }

    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;                 // guarded by mutex_
    std::vector<Clock::time_point> times_;  // arrival of each byte of received_; guarded by mutex_
    std::thread reader_;
};

std::string CallBlock(const std::string& number) {
    return "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = " + number + "\r\n\r\nRING\r\n";
}

// The program's main-thread work for each received block: the handler and the
// painting it asked for.
class BlockTimer {
public:
    explicit BlockTimer(TForm2& main) {
        auto original = main.Modem->OnReceiveData;
        main.Modem->OnReceiveData = [this, original](const char* buffer, std::uint16_t length) {
            const auto start = Clock::now();
            starts.push_back(start);
            original(buffer, length);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            times.push_back(Ms(Clock::now() - start));
        };
    }
    std::vector<double> times;
    std::vector<Clock::time_point> starts;
};

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// "Visa loggfilen": shown, active, refreshed and its rows painted.
double OpenViewer(TForm2& main, TForm7& viewer, int expectedRows) {
    PaintWatch paint(viewer.Memo2->viewport());
    const auto start = Clock::now();
    main.Visaloggfilen1Click();
    if (!PumpUntil([&] { return paint.painted && viewer.Count() >= expectedRows; }, 5000)) {
        std::printf("the viewer did not show the log\n");
    }
    return Ms(Clock::now() - start);
}

struct RunFigures {
    std::vector<double> firstCallExtra;     // ms beyond the 250 ms of silence
    std::vector<double> firstCallDelivery;  // of which the serial component's, to the main thread
    std::vector<double> firstCallToAnswer;  // of which the main thread's, from the block to "ATA" on the line
    std::vector<double> firstCallWork;
    std::vector<double> hiddenWork;
    std::vector<double> shownWork;
    std::vector<double> startUp;
};

// One start of the program, its first call and the later ones.
void RunProgram(const Workspace& workspace, int logLines, RunFigures& figures) {
    {
        workspace.Enter();
        workspace.ResetLog();
        Modem modem;
        const auto started = Clock::now();
        Surroundings surroundings;
        Program program(surroundings.clock, surroundings.player);
        TForm2& main = program.Main();
        main.show();
        if (!modem.WaitFor("AT#CID=4\r")) throw std::runtime_error("the program did not start listening");
        figures.startUp.push_back(Ms(Clock::now() - started));
        BlockTimer timer(main);
        PumpUntil([] { return false; }, 500);  // the program settles; the call comes a little later

        modem.Send(CallBlock(kBlocked));
        const auto sent = Clock::now();
        const auto answered = modem.WaitFor("ATA\r");
        if (!answered) throw std::runtime_error("the blocked call was not answered");
        figures.firstCallExtra.push_back(Ms(*answered - sent) - 250.0);
        PumpUntil([&] { return !timer.times.empty(); });
        figures.firstCallWork.push_back(timer.times.front());
        figures.firstCallDelivery.push_back(Ms(timer.starts.front() - sent) - 250.0);
        figures.firstCallToAnswer.push_back(Ms(*answered - timer.starts.front()));

        TForm7& viewer = *Forms().Form7;
        for (int shown = 0; shown < 2; ++shown) {
            if (shown) OpenViewer(main, viewer, logLines);
            for (int call = 0; call < kLaterCalls; ++call) {
                const std::size_t before = timer.times.size();
                modem.Send(CallBlock(call % 2 ? kBlocked : "031123456"));
                PumpUntil([&] { return timer.times.size() > before; });
                (shown ? figures.shownWork : figures.hiddenWork).push_back(timer.times.back());
            }
        }
        if (viewer.Count() != logLines + 1 + 2 * kLaterCalls) std::printf("the viewer missed a call\n");
    }
}

// Anonymous memory of this process, in kilobytes.
long AnonymousKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    }
    return -1;
}

// In a fresh process: the program started in the directory (not listening),
// the viewer opened, one call handled. Prints the time to the first painted
// rows and the anonymous memory.
int MeasureOpening(const char* directory, int logLines) {
    std::filesystem::current_path(directory);
    SaveMainSettings({"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"});
    Surroundings surroundings;
    Program program(surroundings.clock, surroundings.player);
    TForm2& main = program.Main();
    main.show();
    PumpUntil([] { return false; }, 500);  // the start-up sequence and the log's first index
    const double opening = OpenViewer(main, *Forms().Form7, logLines);
    const std::string block = CallBlock("031123456");
    main.ModemReceiveData(block.data(), static_cast<std::uint16_t>(block.size()));
    PumpUntil([] { return false; }, 200);
    std::printf("%.3f %ld\n", opening, AnonymousKb());
    return 0;
}

// The viewer opened on a log that was not indexed at start-up: the whole
// index built at the opening.
double OpenViewerUnprepared() {
    TForm7 viewer;
    PaintWatch paint(viewer.Memo2->viewport());
    const auto start = Clock::now();
    viewer.show();
    viewer.FormActivate();
    PumpUntil([&] { return paint.painted; });
    return Ms(Clock::now() - start);
}

void PrintRuns(const char* what, const std::vector<double>& runs) {
    std::printf("%s:", what);
    for (double ms : runs) std::printf(" %.3f", ms);
    std::printf(" ms\n");
}

struct Opening {
    double ms = 0;
    long anonKb = 0;
};

Opening OpeningInChild(const char* self, const std::filesystem::path& dir, int logLines) {
    const std::string command =
        std::string("'") + self + "' --opening '" + dir.string() + "' " + std::to_string(logLines);
    FILE* out = ::popen(command.c_str(), "r");
    Opening figures;
    if (!out || std::fscanf(out, "%lf %ld", &figures.ms, &figures.anonKb) != 2) {
        std::printf("the opening could not be measured\n");
    }
    if (out) ::pclose(out);
    return figures;
}

// Name base window: opened once (the file read and sorted), then made active
// again while namnbas.dat stays as it is, with its list as the handlers leave
// it (emptied) and as it stands (full).
void NameBaseActivation() {
    Workspace workspace(0, kNameBaseEntries);
    SaveMainSettings({"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"});
    Surroundings surroundings;
    Program program(surroundings.clock, surroundings.player);
    program.Main().show();
    PumpUntil([] { return false; }, 200);
    TForm3& window = *Forms().Form3;
    QEvent activate(QEvent::WindowActivate);
    auto activation = [&] {
        const auto start = Clock::now();
        QCoreApplication::sendEvent(&window, &activate);
        return Ms(Clock::now() - start);
    };
    const double first = activation();
    window.Namnbas2Click();
    PumpUntil([] { return false; }, 100);
    std::vector<double> emptied;
    std::vector<double> full;
    for (int i = 0; i < 50; ++i) {
        window.ComboBox1->clear();
        emptied.push_back(activation());
        full.push_back(activation());
    }
    if (window.ComboBox1->count() != kNameBaseEntries + 1) std::printf("the list does not hold the name base\n");
    ReportFigure("name base window, first activation (file read and sorted), 100000 entries", first, "ms");
    ReportGoal("name base window activation, 100000 unchanged entries, list emptied before", Median(emptied), "ms", 5);
    ReportGoal("name base window activation, 100000 unchanged entries, list full", Median(full), "ms", 5);
}

int Main(const char* self) {
    RunFigures empty;
    RunFigures screenful;
    RunFigures large;
    Opening openEmpty;
    Opening openLarge;
    double unprepared = 0;
    {
        const Workspace emptyLog(0);
        const Workspace screenfulLog(kScreenful);
        const Workspace largeLog(kLargeLog);
        // Taken in turns, so that the load of a shared machine weighs on both alike.
        for (int run = 0; run < kRuns; ++run) {
            RunProgram(emptyLog, 0, empty);
            RunProgram(screenfulLog, kScreenful, screenful);
            RunProgram(largeLog, kLargeLog, large);
        }
        emptyLog.ResetLog();
        openEmpty = OpeningInChild(self, emptyLog.Dir(), 0);
        largeLog.ResetLog();
        openLarge = OpeningInChild(self, largeLog.Dir(), kLargeLog);
        largeLog.Enter();
        unprepared = OpenViewerUnprepared();
    }

    ReportFigure("start-up to listening, empty log", Median(empty.startUp), "ms");
    ReportFigure("start-up to listening, 1000000-line log", Median(large.startUp), "ms");
    PrintRuns("first call after start, extra delay to ATA, empty log, each run", empty.firstCallExtra);
    PrintRuns("first call after start, extra delay to ATA, 1000000-line log, each run", large.firstCallExtra);
    const double extraEmpty = Median(empty.firstCallExtra);
    const double extraLarge = Median(large.firstCallExtra);
    ReportFigure("first call after start, extra delay to ATA, empty log", extraEmpty, "ms");
    ReportFigure("first call after start, extra delay to ATA, 1000000-line log", extraLarge, "ms");
    ReportGoal("first call after start, extra delay, 1000000-line log / empty log", extraLarge / extraEmpty, "x", 1.2);
    ReportFigure("  of which serial delivery to the main thread, empty log", Median(empty.firstCallDelivery), "ms");
    ReportFigure("  of which serial delivery to the main thread, 1000000-line log", Median(large.firstCallDelivery),
                 "ms");
    ReportFigure("  of which main thread to ATA on the line, empty log", Median(empty.firstCallToAnswer), "ms");
    ReportFigure("  of which main thread to ATA on the line, 1000000-line log", Median(large.firstCallToAnswer), "ms");
    ReportFigure("first call after start, main-thread work, empty log", Median(empty.firstCallWork), "ms");
    ReportFigure("first call after start, main-thread work, 1000000-line log", Median(large.firstCallWork), "ms");
    ReportGoal("first call after start, main-thread work, 1000000-line log / empty log",
               Median(large.firstCallWork) / Median(empty.firstCallWork), "x", 1.2);
    for (const bool shown : {false, true}) {
        const std::string state = shown ? "viewer shown" : "viewer hidden";
        const double e = Median(shown ? empty.shownWork : empty.hiddenWork);
        const double f = Median(shown ? screenful.shownWork : screenful.hiddenWork);
        const double l = Median(shown ? large.shownWork : large.hiddenWork);
        ReportFigure(("later call, main-thread work, " + state + ", empty log").c_str(), e, "ms");
        ReportFigure(("later call, main-thread work, " + state + ", 30-line log").c_str(), f, "ms");
        ReportFigure(("later call, main-thread work, " + state + ", 1000000-line log").c_str(), l, "ms");
        ReportGoal(("later call, main-thread work, " + state + ", 1000000-line log / empty log").c_str(), l / e, "x",
                   1.2);
        // A short log repaints the rows a call adds to; a full list shows what the size alone costs.
        ReportFigure(("later call, main-thread work, " + state + ", 1000000-line log / 30-line log").c_str(), l / f,
                     "x");
    }
    ReportGoal("opening the viewer to the first painted rows, 1000000-line log", openLarge.ms, "ms", 50);
    ReportFigure("opening the viewer to the first painted rows, empty log", openEmpty.ms, "ms");
    ReportGoal("opening the viewer, 1000000-line log not indexed at start-up", unprepared, "ms", 50);
    ReportFigure("anonymous memory with the viewer open, empty log", openEmpty.anonKb / 1024.0, "MB");
    ReportFigure("anonymous memory with the viewer open, 1000000-line log", openLarge.anonKb / 1024.0, "MB");
    ReportGoal("anonymous memory, 1000000-line log more than empty log", (openLarge.anonKb - openEmpty.anonKb) / 1024.0,
               "MB", 16);
    NameBaseActivation();
    return 0;
}

}  // namespace
}  // namespace ringlova

// The offscreen platform says at every "Visa loggfilen" that it cannot raise a window.
QtMessageHandler standardHandler = nullptr;

void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support raise"))) return;
    if (standardHandler) {
        standardHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    standardHandler = qInstallMessageHandler(QuietPlatform);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        if (argc == 4 && std::string(argv[1]) == "--opening") {
            return ringlova::MeasureOpening(argv[2], std::atoi(argv[3]));
        }
        return ringlova::Main(argv[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "call_log_bench: %s\n", e.what());
        return 1;
    }
}
