/*
 * Keeps a lookup table over the name base file. Update rereads the file when the watch reports a
 * possible change, Build turns its bytes into entries, and Find answers from them without touching
 * the disk. Find sees only what the last Update or Build left, so Update has to run first.
 */
#include "namebase/name_base_index.h"

#include "common/text_file.h"

#include <cerrno>
#include <vector>

namespace ringlova {

NameBaseIndex::NameBaseIndex() : watch_(kNameBaseFile) {}

void NameBaseIndex::Update() {
    if (!watch_.MayHaveChanged()) return;
    watch_.Arm();  // before the read: whatever is written from now on is noticed
    // Taken before the read, so a write in between leaves a stamp older than the bytes rather than
    // one that hides the change.
    const std::optional<FileStamp> stamp = StampOfPath(kNameBaseFile);
    std::optional<std::string> bytes;
    try {
        bytes = TryReadFile(kNameBaseFile);
    } catch (...) {
        Clear();
        throw;
    }
    if (!bytes) {
        // Created empty; read as a file of its own at the next Update.
        Clear();
        CreateMissingFile(kNameBaseFile);
        return;
    }
    Build(std::move(*bytes));
    if (stamp) watch_.Read(*stamp);
}

void NameBaseIndex::Build(std::string bytes) {
    // The keys and names are views into bytes_, so they go before the bytes they point at are
    // replaced.
    entries_.clear();
    bytes_ = std::move(bytes);
    std::vector<std::string_view> lines;
    LineReader reader(bytes_);
    while (!reader.AtEnd()) lines.push_back(reader.ReadLineView());
    entries_.reserve(lines.size() / 3 + 1);
    const auto lineAt = [&lines](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() != ':') continue;
        Entry& entry = entries_[line.substr(1)];
        // With lines ":5", ":5", "0", the first match sets resume to 3 and the second line is
        // passed over as its name. Another number's resume does not count here.
        if (i < entry.resume) continue;  // the name or settings line of this number's last entry
        entry.name = lineAt(i + 1);
        const std::string_view settings = lineAt(i + 2);
        entry.ignore = settings.size() >= 2 && settings[1] == '1';
        entry.resume = i + 3;
    }
}

NumberLookup NameBaseIndex::Find(const std::string& number) const {
    NumberLookup result;
    const auto it = entries_.find(std::string_view(number));
    if (it == entries_.end()) return result;
    result.found = true;
    result.name = std::string(it->second.name);
    result.ignore = it->second.ignore;
    return result;
}

void NameBaseIndex::Clear() {
    entries_.clear();
    bytes_.clear();
    watch_.Forget();
}

}  // namespace ringlova
