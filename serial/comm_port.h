#pragma once
// The platform layer under TComm32: opening, configuring, purging and closing a
// serial device over POSIX.
//
// A port is opened read-write, non-blocking, never as the controlling
// terminal, and held exclusively: an flock on the device (which other programs
// that open serial ports honour) and TIOCEXCL. The device's terminal settings
// from before the open are restored when it closes, and also when the process
// ends with the port still open: the program's exits do not close the port.
//
// Threads: open and close are the main thread's. PurgeInput/PurgeOutput and the
// error classification may be used on any thread.

#include "serial/comm_types.h"

#include <string>

namespace ringlova {

// The file a CommPort name stands for: "COMn" (n from 1) is the file COMn in the
// working directory when one exists there (a symlink is followed when the port
// is opened), else /dev/ttyS(n-1); any other name is used as given.
std::string ResolvePortName(const std::string& commPort);

enum class TPortOpenResult { kOpened, kCannotOpen, kNotCharDevice };

// Opens and locks the device; fd is set when kOpened. A name that opens but is
// not a character device is closed again (kNotCharDevice). A device that is
// missing, refused or held by another program gives kCannotOpen, with the
// reason's errno in *error when given (EWOULDBLOCK: another program's lock).
TPortOpenResult OpenPort(const std::string& commPort, int& fd, int* error = nullptr);

struct TPortSettings {
    int BaudRate;
    std::uint8_t ByteSize;
    TParity Parity;
    TStopBits StopBits;
};

// Raw mode (no echo, no translation, no flow control, modem lines ignored),
// reads that never wait (the reader thread polls), with the given line settings.
// Failures are ignored: a baud rate the device does not know keeps the old one,
// and a device without terminal settings is used as it is.
void ApplyPortSettings(int fd, const TPortSettings& settings);

// Restores the device's original settings, gives up the exclusive hold and
// closes the descriptor.
void ClosePort(int fd);

// Discards what was received and not yet read / written and not yet sent.
void PurgeInput(int fd);
void PurgeOutput(int fd);

// An errno that means the device is gone or the descriptor no longer valid
// (a USB modem pulled out, the far end of a pseudo-terminal closed): the
// "service provider has closed the port" case rather than a failure to report.
bool IsVanishedDeviceError(int err);

}  // namespace ringlova
