// The serial devices as the chooser lists them, from a /dev and /sys laid
// out as the kernel and udev lay them out for a USB modem and two built-in
// ports, one with a UART behind it and one without.
#include "serial/serial_devices.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ringlova {
namespace {

namespace fs = std::filesystem;

class SerialDevicesTest : public ::testing::Test {
protected:
    SerialDevicesTest() {
        fs::create_directories("dev/serial/by-id");
        for (const char* name : {"ttyACM0", "ttyS0", "ttyS1", "tty1"}) dir.Write("dev/" + std::string(name), "");
        fs::create_symlink("../../ttyACM0", "dev/serial/by-id/usb-Rostmodem_RM-56_0001-if00");

        const std::string usb = "sys/devices/pci0000:00/usb1/1-1";
        fs::create_directories(usb + "/1-1:1.0/tty/ttyACM0");
        dir.Write(usb + "/idVendor", "0572\n");
        dir.Write(usb + "/idProduct", "1340\n");
        dir.Write(usb + "/manufacturer", "Rostmodem AB\n");
        dir.Write(usb + "/product", "RM-56 USB\n");
        for (const char* name : {"ttyACM0", "ttyS0", "ttyS1", "tty1"}) fs::create_directories("sys/class/tty/" + std::string(name));
        fs::create_directory_symlink(fs::absolute(usb + "/1-1:1.0"), "sys/class/tty/ttyACM0/device");
        dir.Write("sys/class/tty/ttyS0/type", "4\n");  // a 16550A
        dir.Write("sys/class/tty/ttyS1/type", "0\n");  // no UART there
        dev = (dir.path() / "dev").string();
        sys = (dir.path() / "sys").string();
    }

    test::TempWorkDir dir;
    std::string dev, sys;
};

TEST_F(SerialDevicesTest, ListsTheModemWithItsStableNameAndProductAndTheRealPortsOnly) {
    const std::vector<TSerialDevice> devices = ListSerialDevices(dev, sys);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].device, dev + "/ttyACM0");
    EXPECT_EQ(devices[0].stableName, dev + "/serial/by-id/usb-Rostmodem_RM-56_0001-if00");
    EXPECT_EQ(devices[0].product, "Rostmodem AB RM-56 USB (0572:1340)");
    EXPECT_EQ(devices[1].device, dev + "/ttyS0");
    EXPECT_EQ(devices[1].stableName, "");
    EXPECT_EQ(devices[1].product, "");
}

TEST_F(SerialDevicesTest, TheStableNameIsFoundFromAnyPathToTheDevice) {
    fs::create_symlink(dev + "/ttyACM0", "COM3");
    EXPECT_EQ(StableNameOf("COM3", dev), dev + "/serial/by-id/usb-Rostmodem_RM-56_0001-if00");
    EXPECT_EQ(StableNameOf(dev + "/ttyS0", dev), "");
    EXPECT_EQ(StableNameOf("missing", dev), "");
    EXPECT_EQ(ProductOf(dev + "/ttyS0", sys), "");
}

}  // namespace
}  // namespace ringlova
