#pragma once
// The name base's numbers in memory, for the look-up at every call: built from
// "namnbas.dat" and built again whenever the file may have changed (its stamp
// and the kernel's change notification, common/file_watch.h), so the file stays
// the truth and an edit by any program applies from the next call. A look-up
// gives exactly what FindByNumber would read from the file at that moment: the
// last entry whose number line is ":" + number, lines taken as a name or
// settings line of an earlier match of the same number left out.
//
// Main (user-interface) thread only; one object per user of the file.

#include "common/file_watch.h"
#include "namebase/name_base_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ringlova {

class NameBaseIndex {
public:
    NameBaseIndex();

    // Reads the file again when it may have changed since the last reading. A
    // missing file is created empty, as FindByNumber does. A file that is there
    // but cannot be read raises IoError and leaves the index empty (nothing is
    // written to the file); the next Update tries again.
    void Update();

    // The entry for the number as the index last read it.
    NumberLookup Find(const std::string& number) const;

    // Numbers the index holds (each number once).
    std::size_t Size() const { return entries_.size(); }

    // Builds the index of a file's bytes (exposed for the benchmarks and tests).
    void Build(std::string bytes);

private:
    struct Entry {
        std::string_view name;
        bool ignore = false;
        std::size_t resume = 0;  // the first line that can be this number's next entry
    };

    void Clear();

    FileWatch watch_;
    std::string bytes_;  // what the views below point into
    std::unordered_map<std::string_view, Entry> entries_;
};

}  // namespace ringlova
