#pragma once
// TComm32: the component through which the program talks to the modem.
//
// It owns one serial device, a reader thread (TReadThread) and a writer thread
// (TWriteThread) per open, and a hidden window (TCommWindow) of the main thread
// through which the threads hand their results back. Everything the threads
// report reaches the owner as OnReceiveData and OnRequestHangup, raised on the
// main thread.
//
// Threads: every public operation is for the main thread only, and a
// QCoreApplication must exist (StartComm runs the main thread's events while it
// waits for the threads). The component has no locks: the threads never touch
// it, they only post messages to its hidden window.
//
// Lifetime: owned by its parent QObject (a form). Destroying it while the port is
// open neither stops the threads nor closes the port; the threads' later
// messages are lost and the port stays open until the process ends (the port's
// original terminal settings are restored at exit either way).

#include "serial/comm_types.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ringlova {

class TCommWindow;
class TReadThread;
class TWriteThread;
class TCloseEvent;
struct TCommWindowMessage;

class TComm32 : public QObject {
    Q_OBJECT

public:
    explicit TComm32(QObject* owner);
    ~TComm32() override;

    int BaudRate() const { return FBaudRate; }
    void SetBaudRate(int value) { FBaudRate = value; }
    // Applied at open when it is 5 to 8; any other value leaves the driver's.
    std::uint8_t ByteSize() const { return FByteSize; }
    void SetByteSize(std::uint8_t value) { FByteSize = value; }
    TParity Parity() const { return FParity; }
    void SetParity(TParity value) { FParity = value; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value) { FStopBits = value; }

    // "COMn" opens the file COMn in the working directory when it exists
    // (usually a symlink to the device), else /dev/ttyS(n-1); any other name is
    // opened as given.
    const std::string& CommPort() const { return FCommPort; }
    void SetCommPort(const std::string& value) { FCommPort = value; }

    // The silence after which a read completes with what it holds
    // (kReadIntervalTimeout, 250 ms). Applies from the next StartComm.
    std::chrono::milliseconds ReadInterval() const { return FReadInterval; }
    void SetReadInterval(std::chrono::milliseconds value) { FReadInterval = value; }

    // Name of the diagnostic log; empty (the default) means no log. Setting it
    // also sets the log name shared by every instance. Change it only while the
    // port is closed.
    const std::string& CommsLogFileName() const { return FCommsLogFileName; }
    void SetCommsLogFileName(const std::string& value);

    // Raised on the main thread for each received block (and for each line-error
    // report). Buffer is valid only during the call: the block is released as
    // soon as the handler returns, so copy what you keep. An exception it throws
    // is caught, its text goes to ReportError, and the next block is delivered
    // normally.
    std::function<void(const char* Buffer, std::uint16_t BufferLength)> OnReceiveData;
    // Raised on the main thread when a thread of the latest open has given up
    // (also when that open has already been stopped; requests of earlier opens
    // are dropped). The component stays open until the owner calls StopComm.
    std::function<void(TComm32* Sender)> OnRequestHangup;

    // Opens the port and starts both threads; returns true once both are ready,
    // false when the close event cannot be created. Raises ECommsError:
    // "Har redan en com port \xF6ppnad" (already open, nothing touched), "Error
    // opening com port" (cannot open or lock the device, or a thread gave up
    // while starting: then all is closed again), "File handle is not a comm
    // handle. ", "Unable to create Read thread", "Unable to create Write thread"
    // (both leave the port half started until StopComm). Raises IoError when the
    // diagnostic log cannot be created; then the port is not touched.
    // Received blocks can be delivered before it returns.
    bool StartComm();
    // Stops both threads (waiting for them), restores and closes the port and
    // closes the diagnostic log. Does nothing when the port is not open.
    void StopComm();
    // Copies the bytes and queues the copy for the writer thread; true when it
    // was handed over. Does not wait for the bytes to be sent.
    bool WriteCommData(const char* data, std::uint16_t length);
    bool IsOpen() const { return FHandle >= 0; }

private:
    void WindowProcedure(TCommWindowMessage& message);
    void StopReadThread();
    void StopWriteThread();
    void CloseHandles();

    // Declaration order follows the design's internal state.
    std::unique_ptr<TReadThread> FReadThread;
    std::unique_ptr<TWriteThread> FWriteThread;
    bool FStartAborted = false;  // a thread gave up while StartComm waited
    bool FWriteReady = false;
    bool FReadReady = false;
    std::string FCommsLogFileName;
    std::string FCommPort;
    std::chrono::milliseconds FReadInterval = kReadIntervalTimeout;
    int FHandle = -1;  // the open device; the port is open exactly when >= 0
    std::shared_ptr<TCloseEvent> FCloseEvent;
    std::unique_ptr<TCommWindow> FWindow;
    int FBaudRate;
    TParity FParity;
    TStopBits FStopBits;
    std::uint8_t FByteSize;
    // Numbers the opens, so that a late message of an earlier open's thread
    // cannot end or complete the wait of a later StartComm.
    unsigned FGeneration = 0;
    bool FStarting = false;
};

}  // namespace ringlova
