#pragma once
// The media player of the tests and benchmarks: it plays nothing, records every
// operation as text ("file 0.wav", "open", "wait", "play", "pause 200 ms"),
// fails Open for the files it is told are missing and returns 1 from Play for
// the files it is told will not play. A benchmark turns the recording off.

#include "core/media_player.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ringlova::test {

class FakeMediaPlayer final : public IMediaPlayer {
public:
    std::vector<std::string> calls;   // every operation, unless record is false
    bool record = true;
    std::set<std::string> missing;    // Open raises MediaError for these
    std::set<std::string> unplayable; // Play returns 1 for these
    // Told of every Play: the file, with " (bg)" when played without waiting.
    std::function<void(const std::string& played)> onPlay;

    void SetFileName(const std::string& fileName) override {
        fileName_ = fileName;
        wait_ = false;
        Record("file " + fileName);
    }
    void Open() override {
        Record("open");
        if (missing.count(fileName_)) throw MediaError("kan inte \xF6ppna " + fileName_ + ": No such file");
    }
    void SetWait() override {
        Record("wait");
        wait_ = true;
    }
    int Play() override {
        Record("play");
        if (onPlay) onPlay(wait_ ? fileName_ : fileName_ + " (bg)");
        wait_ = false;
        return unplayable.count(fileName_) ? 1 : 0;
    }
    void Pause(std::chrono::milliseconds length) override {
        Record("pause " + std::to_string(length.count()) + " ms");
    }

    // The files played, in order, with "(bg)" after one played without waiting.
    std::vector<std::string> Played() const {
        std::vector<std::string> played;
        std::string file;
        bool wait = false;
        for (const auto& c : calls) {
            if (c.rfind("file ", 0) == 0) {
                file = c.substr(5);
                wait = false;
            } else if (c == "wait") {
                wait = true;
            } else if (c == "play") {
                played.push_back(wait ? file : file + " (bg)");
                wait = false;
            }
        }
        return played;
    }

private:
    void Record(std::string call) {
        if (record) calls.push_back(std::move(call));
    }

    std::string fileName_;
    bool wait_ = false;
};

}  // namespace ringlova::test
