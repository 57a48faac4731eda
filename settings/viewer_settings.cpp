#include "settings/viewer_settings.h"

#include "common/text_file.h"

#include <string_view>

namespace ringlova {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

ViewerSettings LoadViewerSettings() {
    ViewerSettings settings;
    const std::optional<std::string> bytes = TryReadFile(kViewerSettingsFile);
    if (!bytes) return settings;
    std::string_view rest(*bytes);
    bool inViewer = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with('[')) {
            inViewer = line == "[viewer]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inViewer || eq == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, eq));
        const std::string_view value = Trimmed(line.substr(eq + 1));
        if (key == "newest_first" && (value == "0" || value == "1")) settings.newestFirst = value == "1";
    }
    return settings;
}

void SaveViewerSettings(const ViewerSettings& settings) {
    std::string text = "[viewer]\nnewest_first = ";
    text += settings.newestFirst ? "1" : "0";
    text += "\n";
    ReplaceFile(kViewerSettingsFile, text);
}

}  // namespace ringlova
