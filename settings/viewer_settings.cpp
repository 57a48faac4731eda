/*
 * Loads and saves the log viewer's row order. Loading starts from the defaults and changes them
 * only for a valid newest_first entry inside [viewer], passing over everything else without a
 * message.
 */
#include "settings/viewer_settings.h"

#include "common/ini_lines.h"
#include "common/text_file.h"

namespace ringlova {

ViewerSettings LoadViewerSettings() {
    ViewerSettings settings;
    const std::optional<std::string> bytes = TryReadFile(kViewerSettingsFile);
    if (!bytes) return settings;
    bool inViewer = false;
    IniLines lines(WithoutUtf8Bom(*bytes));  // as an editor may have saved it
    while (const std::optional<IniLine> line = lines.Next()) {
        if (line->kind == IniLine::Kind::Section) {
            // Set anew at each section line, so a newest_first under another section has no
            // effect.
            inViewer = line->text == "[viewer]";
        } else if (inViewer && line->kind == IniLine::Kind::Entry && line->key == "newest_first" &&
                   (line->value == "0" || line->value == "1")) {
            // With several valid entries the last one counts; an invalid one leaves the earlier
            // value standing.
            settings.newestFirst = line->value == "1";
        }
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
