// Calls whose handling fails (sound on, no sound files: the defaults), coming
// faster than anyone closes an error box. Every call must still be handled and
// logged, under one error box that counts what came after it; a box inside a
// box inside a box ends, thousands deep, with the program's stack.
#include "common/error_report.h"
#include "core/call_log_file.h"
#include "serial/comm32.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/error_handler.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ringlova {
namespace {

QList<QMessageBox*> OpenBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.append(box);
    return boxes;
}

class ErrorFloodTest : public ::testing::Test {
protected:
    ErrorFloodTest() {
        Held() = {};
        Held().Main = {"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"};
        Held().Ring = {"0", "5", "1", kReservedLine, "0", "0"};  // sound on, no pop-up
        player.missing = {"0.wav"};
        form = std::make_unique<TForm2>(clock, player);
        Forms().Form2 = form.get();
        InstallErrorReporter();
        form->StartClick();
        modem.ReceiveUntil("\r");
    }
    ~ErrorFloodTest() override {
        for (QMessageBox* box : OpenBoxes()) box->close();
        SetErrorReporter({});
        form->Modem->StopComm();
        form.reset();
        Forms() = {};
        Held() = {};
    }

    // Sends the calls a few at a time, as fast as the line takes them, then
    // waits until the log holds `total` lines.
    void Calls(int from, int count, std::size_t total) {
        std::string chunk;
        for (int i = from; i < from + count; ++i) {
            chunk += "RING\r\nNMBR = 08" + std::to_string(10000000 + i) + "\r\n";
            if (chunk.size() > 400 || i + 1 == from + count) {
                modem.Send(chunk);
                chunk.clear();
                test::RunEvents();
            }
        }
        test::ProcessEventsUntil([total] { return LoadLogLines().size() >= total; }, std::chrono::seconds(30));
    }

    test::TempWorkDir dir;
    test::PtyPair modem{"COM2", test::RunEvents};
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<TForm2> form;
};

TEST_F(ErrorFloodTest, EveryCallIsLoggedUnderOneBoxThatCountsTheRest) {
    constexpr int kCalls = 400;
    Calls(0, kCalls, kCalls);

    EXPECT_EQ(LoadLogLines().size(), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(form->Memo1->blockCount(), kCalls);
    const QList<QMessageBox*> boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("kan inte öppna 0.wav: No such file"));
    EXPECT_EQ(boxes[0]->informativeText(),
              QStringLiteral("Ytterligare %1 fel sedan dess. Det senaste:\nkan inte öppna 0.wav: No such file")
                  .arg(kCalls - 1));
    EXPECT_TRUE(form->Listening());

    // Once it is closed, the next failure opens a box of its own.
    boxes[0]->close();
    QCoreApplication::processEvents();
    Calls(kCalls, 1, kCalls + 1);
    const QList<QMessageBox*> next = OpenBoxes();
    ASSERT_EQ(next.size(), 1);
    EXPECT_TRUE(next[0]->informativeText().isEmpty());
}

}  // namespace
}  // namespace ringlova
