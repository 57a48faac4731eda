// Which file a CommPort name opens.
#include "serial/comm_port.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ringlova {
namespace {

TEST(PortName, ComNamesFallBackToTheSerialDevices) {
    test::TempWorkDir dir;
    ASSERT_EQ(::symlink("/dev/ttyACM0", "COM3"), 0);   // a USB modem, unplugged or not
    ASSERT_EQ(::symlink("/nowhere", "COM4"), 0);       // a dangling link still counts
    dir.Write("COM12", "");
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"COM3", "COM3"},    {"COM4", "COM4"},
        {"COM10", "/dev/ttyS9"}, {"COM12", "COM12"},    {"COM0", "COM0"},    {"COM", "COM"},
        {"COM1x", "COM1x"},     {"com1", "com1"},       {"/dev/pts/7", "/dev/pts/7"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.name), c.file) << c.name;
}

}  // namespace
}  // namespace ringlova
