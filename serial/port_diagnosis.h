#pragma once
// Why a port could not be opened, said so that the user knows what to do: the
// device tried, and the reason in one Swedish line (CP1252). Used beside the
// component's own "Error opening com port", and by the modem check.
//
// The other program that holds a port is found in /proc: the flock holders in
// /proc/locks (readable by everyone), else the open descriptors of the
// processes we may look into. ModemManager runs as root, so its descriptors
// are out of our sight; when nobody else is found and it runs, it is named.
//
// Plain POSIX, no state; any thread.

#include "serial/comm_port.h"

#include <optional>
#include <string>
#include <vector>

namespace ringlova {

struct TPortHolder {
    int pid = 0;
    std::string name;  // the process's command name (/proc/PID/comm)
    bool certain = true;  // false: only a guess (ModemManager seen running)
};

// "COM2 (/dev/ttyUSB0)" for a COMn name standing for another file, the path
// alone otherwise; a link's target is named with it.
std::string DescribePort(const std::string& commPort);

// The process other than this one that holds the device, if one can be found.
std::optional<TPortHolder> FindPortHolder(const std::string& path);

// The process of that command name that runs, if any (the first found).
std::optional<TPortHolder> FindProcess(const std::string& name);

enum class TPortProblem { kMissing, kNotAllowed, kHeld, kNotSerial, kOther };

struct TPortDiagnosis {
    TPortProblem problem = TPortProblem::kOther;
    std::string line;  // "Försökte öppna COM2 (/dev/ttyS1): porten finns inte."
    std::optional<TPortHolder> holder;  // for kHeld
};

// The reason for a failed open: result and errno as OpenPort gave them.
TPortDiagnosis DiagnoseOpenFailure(const std::string& commPort, TPortOpenResult result, int error);

// The udev rule the package ships to keep ModemManager off the modem.
inline constexpr const char* kModemManagerRule = "/usr/share/doc/ringlova/examples/60-ringlova-modem.rules";

}  // namespace ringlova
