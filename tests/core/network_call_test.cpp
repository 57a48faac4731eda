// The network's two doors into call handling: the pipeline hands on every call
// once its line is in the log, and a call from the network runs only the
// window-side steps.
#include "core/network_call.h"

#include "core/call_log_file.h"
#include "core/call_origin.h"
#include "core/caller_id_scanner.h"
#include "tests/core/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ringlova {
namespace {

using test::Entry;
using test::Journal;
using test::PipelineTest;

// Records each call together with the log as it stood when the call came,
// and puts "publish <number>" into the journal.
class RecordingPublisher final : public ICallPublisher {
public:
    explicit RecordingPublisher(Journal& journal) : journal_(journal) {}
    void PublishCall(const NetworkCall& call) noexcept override {
        calls.push_back(call);
        // The log is read during the call, not after the block, because this shows whether the
        // line was written before the publishing. The function is noexcept, so an exception out of
        // the reading would end the whole test program.
        logAtPublish.push_back(LoadLogLines());
        journal_.push_back("publish " + call.Number);
    }
    std::vector<NetworkCall> calls;
    std::vector<std::vector<std::string>> logAtPublish;

private:
    Journal& journal_;
};

class NetworkCallTest : public PipelineTest {
protected:
    // The base class is built first, so its pipeline exists when the publisher is attached, and
    // its journal exists when the publisher takes a reference to it. Sharing that journal puts
    // publishing in one order with the window steps and the sounds.
    NetworkCallTest() { pipeline.SetPublisher(&publisher); }
    RecordingPublisher publisher{journal};
};

TEST_F(NetworkCallTest, EveryCallIsPublishedWithItsFieldsOnceItsLineIsInTheLog) {
    // Two reasons for rejection are set up: withheld numbers through this setting, and 0812345678
    // through its mark in the name base. The third call meets neither and must not be marked as
    // rejected.
    ring.IgnoreProtected = "1";
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils Nilsson", test::kIgnored));
    Block("NMBR = 0812345678\r\nNMBR = P\r\nNMBR = 031123456\r\n");
    ASSERT_EQ(publisher.calls.size(), 3u);
    const auto log = LoadLogLines();
    ASSERT_EQ(log.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(publisher.calls[i].Line, log[i]);
        // Call i must see exactly i + 1 lines: its own and those before it, and not the lines of
        // later calls in the same block.
        EXPECT_EQ(publisher.logAtPublish[i].size(), i + 1) << "published before its line was logged";
    }
    const NetworkCall& blocked = publisher.calls[0];
    EXPECT_EQ(blocked.Number, "0812345678");
    EXPECT_EQ(blocked.Name, "Nils Nilsson");
    EXPECT_EQ(blocked.Locality, "Stockholm" + std::string(17, ' '));
    EXPECT_TRUE(blocked.Rejected);
    EXPECT_FALSE(blocked.Withheld);
    // The fixture's clock starts at 14:05 and moves on one minute with a reading, so this also
    // shows that the first call takes the first reading.
    EXPECT_EQ(blocked.Time.hour, 14);
    EXPECT_EQ(blocked.Time.minute, 5);
    EXPECT_TRUE(publisher.calls[1].Withheld);
    EXPECT_EQ(publisher.calls[1].WithheldReason, "private");
    EXPECT_TRUE(publisher.calls[1].Rejected);
    EXPECT_FALSE(publisher.calls[2].Rejected);
    EXPECT_TRUE(blocked.Known) << "in the name base";
    EXPECT_FALSE(publisher.calls[2].Known);
    EXPECT_EQ(blocked.WithheldReason, "");
    EXPECT_EQ(blocked.SourceKind, "modem");
}

TEST_F(NetworkCallTest, AWithheldNumberSaysWhetherItWasPrivateOrUnavailable) {
    Block("NMBR = P\r\nNMBR = O\r\nNMBR = \r\n");
    ASSERT_EQ(publisher.calls.size(), 3u);
    EXPECT_EQ(publisher.calls[0].WithheldReason, "private");
    EXPECT_EQ(publisher.calls[1].WithheldReason, "unavailable");
    // An empty field is reported like the letter O. The number is the same protected text in the
    // three cases, so the reason is what tells them apart.
    EXPECT_EQ(publisher.calls[2].WithheldReason, "unavailable");
    for (const NetworkCall& call : publisher.calls) EXPECT_EQ(call.Number, kProtectedNumber);
}

TEST_F(NetworkCallTest, TheNetworkHearsOfACallBeforeItsDigitsPlay) {
    Block("NMBR = 031123456\r\n");
    const Journal steps = Steps();
    const auto published = std::find(steps.begin(), steps.end(), "publish 031123456");
    const auto firstDigit = std::find(steps.begin(), steps.end(), "play 0.wav");
    ASSERT_NE(published, steps.end());
    EXPECT_LT(published, firstDigit);
}

TEST_F(NetworkCallTest, ALogThatCannotBeWrittenSpeaksTheNumberButPublishesNothing) {
    // A directory under the log's name makes the writing fail. The failure is held until the block
    // ends, so the nine digits are still spoken, but a call without a log line is not published.
    std::filesystem::create_directory(kCallLogFile);
    EXPECT_EQ(Failures("NMBR = 031123456\r\n").size(), 1u);
    EXPECT_EQ(Only("play ").size(), 9u);
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(NetworkCallTest, AFailedAnnouncementStillPublishesTheLoggedCall) {
    player.missing = {"4.wav"};
    EXPECT_EQ(Failures("NMBR = 0812345678\r\n").size(), 1u);
    ASSERT_EQ(publisher.calls.size(), 1u);
    EXPECT_EQ(LoadLogLines().size(), 1u);
}

TEST_F(NetworkCallTest, ACallFromAnotherLineIsRejectedOnItsLineAndNamesItWhenPublished) {
    ring.IgnoreProtected = "1";
    dir.Write(kNameBaseFile, Entry("0812345678", "Nils Nilsson", test::kIgnored));
    int rejected = 0;
    const CallOrigin sip{kSipKind, "Hemtelefon", [&] { rejected++; }};
    pipeline.HandleCall(NumberFromLine("+46812345678"), "+46812345678", sip);
    pipeline.HandleCall(NumberFromLine(""), "P", sip);
    pipeline.HandleCall(NumberFromLine("031123456"), "031123456", sip);
    // The first call is rejected by its mark in the name base and the second as withheld; the
    // third is let through. The rejection runs the callback of the call's own line, so no modem
    // command may appear in the journal.
    EXPECT_EQ(rejected, 2);
    for (const std::string& step : journal) EXPECT_NE(step.rfind("modem", 0), 0u) << step;
    EXPECT_EQ(LoadLogLines().size(), 3u);
    ASSERT_EQ(publisher.calls.size(), 3u);
    EXPECT_EQ(publisher.calls[0].Number, "0812345678");
    EXPECT_EQ(publisher.calls[0].SourceKind, "sip");
    EXPECT_EQ(publisher.calls[0].Label, "Hemtelefon");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "popup 0812345678|Nils Nilsson (Hemtelefon)|5000"), journal.end());
    EXPECT_EQ(publisher.calls[0].Name, "Nils Nilsson");  // the log and the message keep the name alone
    EXPECT_TRUE(publisher.calls[1].Withheld);

    // The modem's own call still answers with ATA.
    Block("NMBR = 0812345678\r\n");
    EXPECT_EQ(publisher.calls.back().SourceKind, "modem");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "modem ATA"), journal.end());
}

NetworkCall Received(const std::string& number, const std::string& name) {
    NetworkCall call;
    call.Number = number;
    call.Name = name;
    // The fixture's area code table gives another place for 031, so finding Solna in the log line
    // proves that the received locality is used and not looked up again.
    call.Locality = "Solna";
    call.Time = {2026, 12, 22, 9, 41, 7};
    call.Rejected = true;  // the publisher rejected it; a display never does
    return call;
}

TEST_F(NetworkCallTest, AReceivedCallRunsTheWindowStepsAndTheLogButNoModemStep) {
    ShowNetworkCall(ring, surroundings, announcer, Received("031123", "Anna \xC5kesson"));
    const std::string line = ComposeLogLine("031123", "09:41:07", "2026-12-22", "Anna \xC5kesson", "Solna");
    // The whole journal is compared, so an extra modem or timer step would fail as well as a wrong
    // order.
    EXPECT_EQ(journal, (Journal{"popup 031123|Anna \xC5kesson|5000", "title Senaste: 031123", "line " + line,
                                "play 0.wav", "play 3.wav", "play 1.wav", "play 1.wav", "play 2.wav", "play 3.wav",
                                "refresh"}));
    EXPECT_EQ(dir.Read(kCallLogFile), line + "\r\n");
    EXPECT_EQ(line.size(), kLogLineLength);
    // Showing a received call must not publish it again, or it would go back out to the network.
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(NetworkCallTest, AReceivedCallFollowsThisComputersOnRingSettings) {
    ring = {"0", "5", "0", kReservedLine, "0", "1"};
    ShowNetworkCall(ring, surroundings, announcer, Received(kProtectedNumber, "** SKYDDAT NUMMER **"));
    // With these settings the pop-up, the title and the sounds fall away; the call line and the
    // refresh remain.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].rfind("line **SKYDDAT**", 0), 0u);
    EXPECT_EQ(journal[1], "refresh");
}

TEST_F(NetworkCallTest, AnOldCallIsListedAndLoggedOnlyAndTheKeptLastCallOnlyTitledAndListed) {
    NetworkCall old = Received("031123", "Anna");
    old.Old = true;
    ShowNetworkCall(ring, surroundings, announcer, old);
    const std::string line = ComposeLogLine("031123", "09:41:07", "2026-12-22", "Anna", "Solna");
    EXPECT_EQ(journal, (Journal{"line " + line, "refresh"}));
    EXPECT_EQ(dir.Read(kCallLogFile), line + "\r\n");

    // Cleared so that the next comparison covers just the second function. That one gets no
    // announcer and leaves the log as it is, so the call stays logged once.
    journal.clear();
    ShowLastNetworkCall(ring, surroundings, Received("031123", "Anna"));
    EXPECT_EQ(journal, (Journal{"title Senaste: 031123", "line " + line}));
    EXPECT_EQ(dir.Read(kCallLogFile), line + "\r\n") << "no second log line";
}

TEST_F(NetworkCallTest, ALinesLabelIsShownInThePopUpAndNotLogged) {
    NetworkCall call = Received("031123", "Anna");
    call.Label = "Kontoret";
    ShowNetworkCall(ring, surroundings, announcer, call);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0], "popup 031123|Anna (Kontoret)|5000");
    EXPECT_EQ(dir.Read(kCallLogFile), ComposeLogLine("031123", "09:41:07", "2026-12-22", "Anna", "Solna") + "\r\n");
}

TEST_F(NetworkCallTest, AReceivedCallWhoseDigitsCannotBePlayedIsStillLogged) {
    player.missing = {"3.wav"};
    // The error reaches the caller directly, not collected as for a block, and the log line has to
    // exist in spite of it.
    EXPECT_THROW(ShowNetworkCall(ring, surroundings, announcer, Received("031123", "Anna")), MediaError);
    EXPECT_EQ(LoadLogLines().size(), 1u);
}

}  // namespace
}  // namespace ringlova
