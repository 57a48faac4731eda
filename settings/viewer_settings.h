#pragma once
// The log viewer's own choices, in "ringlova-viewer.ini" beside the program's
// other files: UTF-8 text with LF line ends, a section and a key a line,
//
//   [viewer]
//   newest_first = 1
//
// so the design's files stay as they are. A missing file, a missing key or a
// value other than 0 or 1 gives the designed behaviour (the oldest call
// first). Saving rewrites the file whole, as one step.

#include <string>

namespace ringlova {

inline constexpr const char* kViewerSettingsFile = "ringlova-viewer.ini";

struct ViewerSettings {
    bool newestFirst = false;  // row 1 is the newest call
    friend bool operator==(const ViewerSettings&, const ViewerSettings&) = default;
};

// The settings in the file; the defaults when it is missing. Raises IoError
// when the file is there but cannot be read.
ViewerSettings LoadViewerSettings();

// Raises IoError when the file cannot be written; it is then left as it was.
void SaveViewerSettings(const ViewerSettings& settings);

}  // namespace ringlova
