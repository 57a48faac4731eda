/*
 * Finds serial devices by reading sysfs and the by-id links, without opening a port.
 * ListSerialDevices picks names from the tty class folder, keeps those with a node under the
 * device root, and asks StableNameOf and ProductOf for the rest. The small helpers turn a missing
 * file, folder or link into an empty result, so absent details leave empty fields rather than
 * errors.
 */
#include "serial/serial_devices.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace ringlova {

namespace {

// Resolves links to the real path, or gives an empty string when the path leads nowhere. The
// buffer realpath allocates is released here.
std::string Canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string result = real;
    std::free(real);
    return result;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Sorted because readdir promises no order. The comparison is by character, so ttyUSB10 comes
// before ttyUSB2.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string StableNameOf(const std::string& path, const std::string& devRoot) {
    const std::string target = Canonical(path);
    // Without this return, an unresolvable path would match a dangling by-id link, as both resolve
    // to an empty string.
    if (target.empty()) return {};
    const std::string byId = devRoot + "/serial/by-id";
    for (const std::string& name : Entries(byId)) {
        // Both sides are resolved, so the caller may pass a link. If several names lead to the
        // device, the first in sorted order wins.
        if (Canonical(byId + "/" + name) == target) return byId + "/" + name;
    }
    return {};
}

std::string ProductOf(const std::string& device, const std::string& sysRoot) {
    // A name without a slash works too: find_last_of gives npos, and adding 1 wraps to 0, which
    // keeps the whole string.
    const std::string name = device.substr(device.find_last_of('/') + 1);
    // The tty's device is a USB interface; the USB device, which has the ids
    // and the names, is one of the folders above it.
    std::string dir = Canonical(sysRoot + "/class/tty/" + name + "/device");
    const std::string top = Canonical(sysRoot);
    // Looks in the device's own folder and up to three above it, and stops at the sysfs root. The
    // path was resolved first, since cutting the last part off an unresolved link would lead to
    // the class folder instead.
    for (int up = 0; up < 4 && !dir.empty() && dir.size() > top.size(); ++up) {
        if (Exists(dir + "/idVendor")) {
            std::string text = FirstLine(dir + "/manufacturer");
            const std::string product = FirstLine(dir + "/product");
            if (!product.empty()) text += (text.empty() ? "" : " ") + product;
            const std::string ids = FirstLine(dir + "/idVendor") + ":" + FirstLine(dir + "/idProduct");
            // With neither maker nor product, the ids stand alone, as in "0572:1340".
            return text.empty() ? ids : text + " (" + ids + ")";
        }
        dir = dir.substr(0, dir.find_last_of('/'));
    }
    return {};
}

std::vector<TSerialDevice> ListSerialDevices(const std::string& devRoot, const std::string& sysRoot) {
    std::vector<TSerialDevice> devices;
    for (const std::string& name : Entries(sysRoot + "/class/tty")) {
        const bool usb = StartsWith(name, "ttyACM") || StartsWith(name, "ttyUSB");
        // The built-in ports are always there; a UART of type 0 is none.
        const bool uart = StartsWith(name, "ttyS") && FirstLine(sysRoot + "/class/tty/" + name + "/type") != "0" &&
                          !FirstLine(sysRoot + "/class/tty/" + name + "/type").empty();
        if (!usb && !uart) continue;
        const std::string device = devRoot + "/" + name;
        // sysfs can list a port that has no node under devRoot; such a name could not be opened.
        if (!Exists(device)) continue;
        devices.push_back({device, StableNameOf(device, devRoot), ProductOf(device, sysRoot)});
    }
    return devices;
}

}  // namespace ringlova
