#pragma once
// "Starta när jag loggar in": the desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, usually ~/.config/autostart/ringlova.desktop)
// that desktops run at log-in. It starts this program in the folder it works
// in now, so that the files are the same ones.
//
// Thread: the user-interface thread only.

#include <QString>

namespace ringlova {

// The entry's path.
QString AutostartPath();

// Whether the entry is there.
bool AutostartEnabled();

// The entry's text for the program and the folder (absolute paths), quoted as
// desktop entries want them.
QString AutostartEntry(const QString& program, const QString& folder);

// Writes the entry (folders made as needed) or removes it. Raises
// std::runtime_error naming the file and the reason when that fails.
void SetAutostart(bool enabled, const QString& program, const QString& folder);

}  // namespace ringlova
