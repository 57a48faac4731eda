#pragma once
// Where the program keeps its files, and the files a new folder starts with.
//
// The program works in its working directory. Started from the desktop
// launcher it first moves into the user's data folder, $XDG_DATA_HOME/ringlova
// (~/.local/share/ringlova when XDG_DATA_HOME is unset or not absolute), or
// into a folder named on the command line, creating it when missing.
//
// The shipped defaults (the area-code table and the spoken digits) lie in
// share/ringlova/ beside the program in the build tree, or in share/ringlova/
// of the installation prefix. They are copied into the working directory only
// where the user has no file of that name, or an empty one (as the program
// itself leaves behind for a missing area-code table); a file of the user's,
// or a symlink, is never replaced.
//
// Errors are IoError in the program's CP1252 texts, naming the folder or file.
// Thread: the user-interface thread, before any window exists.

#include "common/io_error.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ringlova {

// $XDG_DATA_HOME/ringlova or $HOME/.local/share/ringlova.
std::filesystem::path UserDataFolder();

// Creates the folder (and its parents) when missing and makes it the working
// directory. Raises IoError "kan inte skapa mappen <folder>: <reason>" or
// "kan inte byta till mappen <folder>: <reason>".
void EnterDataFolder(const std::filesystem::path& folder);

// The folder of shipped defaults for the program file `program`, when there is one.
std::optional<std::filesystem::path> DefaultsFolder(const std::filesystem::path& program);

// Copies each regular file of `defaults` into the working directory where it is
// missing or empty; returns the names copied. Goes on past a failure; each one
// goes to `onError` when given, otherwise the first is raised as IoError at the end.
std::vector<std::string> CopyMissingDefaults(const std::filesystem::path& defaults,
                                             const std::function<void(const IoError&)>& onError = {});

}  // namespace ringlova
