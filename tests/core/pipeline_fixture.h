#pragma once
// The call pipeline with everything around it recorded in one journal, in
// order: the window side ("modem ATA", "timer", "popup <number>|<name>|<ms>",
// "title <text>", "line <call line>", "refresh") and the sounds played
// ("play 0.wav", "play skyddat.wav (bg)"). Files are real, in a fresh working
// directory; the clock starts at 1997-03-21 14:05:00 and moves on one minute
// at every reading.

#include "core/call_pipeline.h"
#include "core/call_log_file.h"
#include "core/locality.h"
#include "core/number_announcer.h"
#include "namebase/name_base_file.h"
#include "tests/core/area_code_line.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringlova::test {

using Journal = std::vector<std::string>;

class RecordingSurroundings final : public ICallSurroundings {
public:
    explicit RecordingSurroundings(Journal& journal) : journal_(journal) {}
    void SendModemCommand(const std::string& command) override { journal_.push_back("modem " + command); }
    void EnableIgnoreTimer() override { journal_.push_back("timer"); }
    void ShowForCall(const std::string& number, const std::string& name, int countdownMs) override {
        journal_.push_back("popup " + number + "|" + name + "|" + std::to_string(countdownMs));
    }
    void SetApplicationTitle(const std::string& title) override { journal_.push_back("title " + title); }
    void AddCallLine(const std::string& line) override { journal_.push_back("line " + line); }
    void RefreshViewer() override {
        journal_.push_back("refresh");
        if (failRefresh) throw std::runtime_error("kan inte l\xE4sa ringlova.log: Permission denied");
    }

    void NoteCall(const NotedCall& call) override {
        noted.push_back(call.number + "|" + call.name + (call.rejected ? "|rejected" : "") +
                        (call.blocked ? "|blocked" : ""));
    }
    void ShowNotice(const std::string& text) override { journal_.push_back("notice " + text); }

    bool failRefresh = false;  // a viewer whose log cannot be read
    Journal noted;             // what NoteCall was told, one entry per call

private:
    Journal& journal_;
};

class PipelineTest : public ::testing::Test {
protected:
    PipelineTest() {
        player.onPlay = [this](const std::string& played) { journal.push_back("play " + played); };
        dir.Write(kAreaCodeFile, AreaCode("08", "Stockholm") + AreaCode("031", "G\xF6teborg"));
    }

    void Block(const std::string& bytes) {
        pipeline.HandleBlock(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    }

    // The texts of the failures the block reports at its end; none when it succeeds.
    Journal Failures(const std::string& bytes) {
        try {
            Block(bytes);
        } catch (const BlockErrors& e) {
            return e.Texts();
        }
        return {};
    }

    // The journal without the viewer refreshes.
    Journal Steps() const {
        Journal steps;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(steps),
                     [](const std::string& e) { return e != "refresh"; });
        return steps;
    }

    // The journal entries that begin with the prefix.
    Journal Only(const std::string& prefix) const {
        Journal picked;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(picked),
                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        return picked;
    }

    TempWorkDir dir;
    MainSettings main {"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
    RingSettings ring {"1", "5", "1", kReservedLine, "1", "0"};
    Journal journal;
    RecordingSurroundings surroundings {journal};
    FakeMediaPlayer player;
    NumberAnnouncer announcer {player};
    FixedClock clock {FixedClock::kDefault, 1};  // one minute on at every reading
    CallPipeline pipeline {main, ring, surroundings, announcer, clock};
};

}  // namespace ringlova::test
