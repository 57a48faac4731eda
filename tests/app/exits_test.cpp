// The three exits, listening and not: which ask, which save ringlova.pos, and
// what a position that cannot be saved does to them.
#include "app/program.h"

#include "app/exits.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "ui/exit_confirmation.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/message_box.h"
#include "ui/program_end.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace ringlova {
namespace {

// Drives a whole Program through its ways out and checks three results: whether the question came
// up, whether the window's position was written, and whether the program was ended. The fixture
// puts a counter in place of the real ending, so a test outlives an exit and can run the next one
// on the same Program. The window is moved to 300, 40 before an exit runs, so those numbers in the
// file mean that the exit saved, and 104, 220 that it did not. Failed saves are brought about by
// directories standing where files must go.
enum class Exit { Menu, TrayMenu, CloseBox };
enum class Answer { None, Ja, Nej };

const std::string kDesignPosition = "[POSITION]\r\n104\r\n220\r\n";
const std::string kMovedPosition = "[POSITION]\r\n300\r\n40\r\n";

class ExitsTest : public ::testing::Test {
protected:
    ExitsTest() {
        // This state lives outside the fixture, so it is emptied before the Program is built and
        // again once it is gone; otherwise one test would start with what another left.
        Held() = {};
        // The lambda holds a pointer to this fixture, which is why the destructor puts an empty
        // ender in its place before the fixture goes.
        SetProgramEnder([this] { ++ended; });
        program = std::make_unique<Program>(clock, player);
        Main().show();
        Main().move(300, 40);
    }
    ~ExitsTest() override {
        program.reset();
        SetProgramEnder({});
        Held() = {};
    }

    TForm2& Main() { return program->Main(); }

    // Listening is read from the Stop item, so the exits see it this way too.
    void SetListening(bool on) { Main().Stop->setEnabled(on); }

    // Runs the exit; a confirmation that comes up is recorded and answered.
    void RunExit(Exit exit, Answer answer) {
        // Queued before the exit is triggered, because an exit that asks waits for its answer
        // inside the call; the timer then fires in that wait and presses the button.
        QTimer::singleShot(0, [this, answer] {
            TForm11* confirm = Forms().Form11;
            asked = confirm->isVisible();
            // A question that comes up under Answer::None is declined with Button1, so the run
            // does not hang and the recorded flag makes the check fail.
            if (!asked) return;
            (answer == Answer::Ja ? confirm->tabort : confirm->Button1)->click();
        });
        switch (exit) {
        case Exit::Menu: Main().Avsluta1->trigger(); break;
        case Exit::TrayMenu: Main().Avsluta2->trigger(); break;
        case Exit::CloseBox: Main().close(); break;
        }
        QCoreApplication::processEvents();  // the answer's timer, when nothing was asked
    }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
    int ended = 0;
    bool asked = false;
};

// All the cases run on one Program, so listening, the file and the two results are set anew for
// each. A Nej from the menu still leaves 300, 40 in the file while the count stays 0: the saving
// does not hang on the answer.
TEST_F(ExitsTest, EachExitAsksSavesAndEndsAsDesigned) {
    struct Case {
        const char* what;
        Exit exit;
        bool listening;
        Answer answer;
        bool asks, saves, ends;
    };
    const Case cases[] = {
        {.what = "menu, not listening", .exit = Exit::Menu, .listening = false, .answer = Answer::None,
         .asks = false, .saves = true, .ends = true},
        {.what = "menu, listening, Ja", .exit = Exit::Menu, .listening = true, .answer = Answer::Ja,
         .asks = true, .saves = true, .ends = true},
        {.what = "menu, listening, Nej", .exit = Exit::Menu, .listening = true, .answer = Answer::Nej,
         .asks = true, .saves = true, .ends = false},
        {.what = "tray, not listening", .exit = Exit::TrayMenu, .listening = false, .answer = Answer::None,
         .asks = false, .saves = false, .ends = true},
        {.what = "tray, listening, Ja", .exit = Exit::TrayMenu, .listening = true, .answer = Answer::Ja,
         .asks = true, .saves = false, .ends = true},
        {.what = "tray, listening, Nej", .exit = Exit::TrayMenu, .listening = true, .answer = Answer::Nej,
         .asks = true, .saves = false, .ends = false},
        {.what = "close box, not listening", .exit = Exit::CloseBox, .listening = false, .answer = Answer::None,
         .asks = false, .saves = true, .ends = true},
        {.what = "close box, listening", .exit = Exit::CloseBox, .listening = true, .answer = Answer::None,
         .asks = false, .saves = true, .ends = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the position saved by a menu case would still be there for a tray case and
        // look like the tray's own save.
        dir.Write("ringlova.pos", kDesignPosition);
        ended = 0;
        asked = false;
        SetListening(c.listening);
        RunExit(c.exit, c.answer);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(dir.Read("ringlova.pos"), c.saves ? kMovedPosition : kDesignPosition);
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        EXPECT_EQ(Main().Listening(), c.listening);  // nothing stops listening on the way out
        EXPECT_FALSE(Forms().Form11->isVisible());
        EXPECT_TRUE(Main().isVisible());
    }
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(ExitsTest, APositionThatCannotBeSavedKeepsTheProgramRunningExceptFromTheTray) {
    std::filesystem::remove("ringlova.pos");
    // A directory under the file's own name makes the save fail whatever rights the user running
    // the tests has.
    std::filesystem::create_directory("ringlova.pos");
    RunExit(Exit::Menu, Answer::None);
    RunExit(Exit::CloseBox, Answer::None);
    EXPECT_EQ(ended, 0);
    const QStringList errors = MessageBoxSeam::TakeErrors();
    // One message each from the menu and the close box; the tray item does not save, so the
    // directory cannot stop it.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("ringlova.pos")) << errors[0].toStdString();
    RunExit(Exit::TrayMenu, Answer::None);
    EXPECT_EQ(ended, 1);
}

// The full disk itself is the real program's (tests/app/faults_end_to_end.sh).
TEST_F(ExitsTest, TheEndOfTheSessionEndsTheProgramEvenWhenThePositionCannotBeSaved) {
    dir.Write("ringlova.pos", kDesignPosition);
    // Only the temporary file's name is blocked here. The earlier position must therefore come
    // through whole: the file still reads 104, 220 after the failed save.
    std::filesystem::create_directory("ringlova.pos.tmp");
    testing::internal::CaptureStderr();
    ExitOnSessionEnd(Main());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "ringlova: kan inte skapa ringlova.pos.tmp: Is a directory\n");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(dir.Read("ringlova.pos"), kDesignPosition);
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty()) << "nobody is left to close a box";

    // With the obstacle gone the same call saves 300, 40. The counter is not reset in between, so
    // the second ending makes it 2.
    std::filesystem::remove("ringlova.pos.tmp");
    ExitOnSessionEnd(Main());
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(dir.Read("ringlova.pos"), kMovedPosition);
}

}  // namespace
}  // namespace ringlova
