#include "serial/comm32.h"

#include "serial/close_event.h"
#include "serial/comm_port.h"
#include "serial/comm_window.h"
#include "serial/comms_log.h"
#include "serial/port_diagnosis.h"
#include "serial/read_thread.h"
#include "serial/write_thread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <type_traits>
#include <variant>

namespace ringlova {

namespace {

constexpr auto kThreadEndLimit = std::chrono::milliseconds(10000);
constexpr int kHighest = 2;      // the reader: bytes are collected while the main thread is busy
constexpr int kAboveNormal = 1;  // the writer

int ErrorOf(const std::exception& error) {
    if (auto* e = dynamic_cast<const std::system_error*>(&error)) return e->code().value();
    return ENOMEM;
}

}  // namespace

TComm32::TComm32(QObject* owner)
    : QObject(owner),
      FCommPort("COM2"),
      FBaudRate(9600),
      FParity(pNone),
      FStopBits(sb1_0),
      FByteSize(8) {
    SetUnitLogName(std::string());
    FWindow = std::make_unique<TCommWindow>([this](TCommWindowMessage& message) { WindowProcedure(message); });
}

TComm32::~TComm32() {
    FWindow.reset();
    // The threads and the port stay until the process ends: releasing a thread
    // object would wait for a thread that nobody tells to end.
    (void)FReadThread.release();
    (void)FWriteThread.release();
}

void TComm32::SetCommsLogFileName(const std::string& value) {
    SetUnitLogName(value);
    FCommsLogFileName = value;
}

bool TComm32::StartComm() {
    if (IsOpen()) throw ECommsError("Har redan en com port \xF6ppnad");  // öppnad
    if (!FCommsLogFileName.empty()) OpenCommsLog(FCommsLogFileName);

    int fd = -1;
    int error = 0;
    switch (const TPortOpenResult result = OpenPort(FCommPort, fd, &error)) {
        case TPortOpenResult::kOpened: break;
        case TPortOpenResult::kCannotOpen:
            throw ECommsError("Error opening com port", DiagnoseOpenFailure(FCommPort, result, error).line);
        case TPortOpenResult::kNotCharDevice:
            throw ECommsError("File handle is not a comm handle. ", DiagnoseOpenFailure(FCommPort, result, 0).line);
    }
    FHandle = fd;
    ApplyPortSettings(FHandle, TPortSettings{FBaudRate, FByteSize, FParity, FStopBits});

    FCloseEvent = TCloseEvent::Create();
    if (!FCloseEvent) {
        ReportLastError(errno, "Unable to CreateEvent: ");
        ClosePort(FHandle);
        FHandle = -1;
        return false;
    }

    FStartAborted = false;
    FReadReady = false;
    FWriteReady = false;
    const TCommTarget window{FWindow->Handle(), ++FGeneration};

    try {
        FReadThread = std::make_unique<TReadThread>(FHandle, FCloseEvent, window, FReadInterval);
        FReadThread->CreateSuspended();
    } catch (const std::exception& error) {
        FReadThread.reset();
        ReportLastError(ErrorOf(error), "Unable to create Read thread");
        throw ECommsError("Unable to create Read thread");
    }
    FReadThread->Resume();
    FReadThread->SetPriority(kHighest);

    try {
        FWriteThread = std::make_unique<TWriteThread>(FHandle, FCloseEvent, window);
        FWriteThread->CreateSuspended();
    } catch (const std::exception& error) {
        FWriteThread.reset();
        ReportLastError(ErrorOf(error), "Unable to create Write thread");
        throw ECommsError("Unable to create Write thread");
    }
    FWriteThread->Resume();
    FWriteThread->SetPriority(kAboveNormal);

    // The main thread's events, this component's messages among them, are
    // handled while we wait; the wait sleeps while nothing comes.
    FStarting = true;
    while (!(FReadReady && FWriteReady) && !FStartAborted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    FStarting = false;

    if (FStartAborted) {
        // A thread gave up before it was ready: undo the open, so that the
        // owner stays not listening and a later start can work.
        StopReadThread();
        StopWriteThread();
        CloseHandles();
        throw ECommsError("Error opening com port");
    }
    return true;
}

void TComm32::StopComm() {
    if (!IsOpen()) return;
    WriteLogLine("Stopping the Comm");
    StopReadThread();
    StopWriteThread();
    CloseHandles();
    if (!FCommsLogFileName.empty()) CloseCommsLog();
}

void TComm32::StopReadThread() {
    if (!FReadThread) return;
    WriteLogLine("Closing Read Thread ");
    FCloseEvent->Set();
    PurgeInput(FHandle);
    if (!FReadThread->WaitFor(kThreadEndLimit)) {
        WriteLogLine("Read thread not exiting.  Terminating it.");
        FReadThread->Terminate();
    }
    FReadThread.reset();  // waits without limit for the thread to end
}

void TComm32::StopWriteThread() {
    if (!FWriteThread) return;
    WriteLogLine("Closing Write Thread");
    FCloseEvent->Set();
    PurgeOutput(FHandle);
    if (!FWriteThread->WaitFor(kThreadEndLimit)) {
        WriteLogLine("Write thread not exiting.  Terminating it.");
        FWriteThread->Terminate();
    }
    FWriteThread.reset();
}

void TComm32::CloseHandles() {
    FCloseEvent.reset();
    ClosePort(FHandle);
    FHandle = -1;
}

bool TComm32::WriteCommData(const char* data, std::uint16_t length) {
    if (!FWriteThread) {
        WriteLogLine("Write thread not created");
        return false;
    }
    TCommBlock block;
    try {
        block = AllocateCommBlock(length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (length > 0) std::memcpy(block.get(), data, length);
    if (FWriteThread->Queue().Post(TCommWriteMessage{std::move(block), length})) {
        return true;
    }
    WriteLogLine("Failed to Post to Write thread. ");
    return false;
}

void TComm32::WindowProcedure(TCommWindowMessage& message) {
    const unsigned generation = message.Generation;
    std::visit(
        [&](auto& m) {
            using Message = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<Message, TCommDataMessage>) {
                // The block is released when the message goes, also when the
                // handler throws.
                if (OnReceiveData) OnReceiveData(m.Block.get(), static_cast<std::uint16_t>(m.Length & 0xFFFF));
            } else if constexpr (std::is_same_v<Message, TCommHangupMessage>) {
                // A late request of an earlier open must not end this one.
                if (generation != FGeneration) return;
                if (FStarting) {
                    FStartAborted = true;
                } else if (OnRequestHangup) {
                    OnRequestHangup(this);
                }
            } else {
                // Only the threads of the current open count.
                if (generation != FGeneration) return;
                (m.From == TCommThreadKind::kReader ? FReadReady : FWriteReady) = true;
            }
        },
        message.Body);
}

}  // namespace ringlova
