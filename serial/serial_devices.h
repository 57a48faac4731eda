#pragma once
// The serial devices of this computer, as a user chooses among them: the
// device, its stable name under /dev/serial/by-id (a USB modem's ttyACM0 can
// be ttyACM1 after the next plug-in; its by-id name stays), and the maker and
// product that the USB device reports in sysfs.
//
// The roots are parameters so that tests can lay out a tree of their own.
// Plain POSIX, no state; any thread.

#include <string>
#include <vector>

namespace ringlova {

struct TSerialDevice {
    std::string device;      // /dev/ttyACM0
    std::string stableName;  // /dev/serial/by-id/usb-...-if00, or empty
    std::string product;     // "Maker Product (0572:1340)", or empty
};

// USB serial devices (ttyACM, ttyUSB) and the built-in ports that have a UART
// behind them, sorted by device name.
std::vector<TSerialDevice> ListSerialDevices(const std::string& devRoot = "/dev", const std::string& sysRoot = "/sys");

// The by-id name of a device (any path that leads to it), or empty.
std::string StableNameOf(const std::string& path, const std::string& devRoot = "/dev");

// The USB maker and product of a device (/dev/ttyACM0), or empty.
std::string ProductOf(const std::string& device, const std::string& sysRoot = "/sys");

}  // namespace ringlova
