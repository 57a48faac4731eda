#pragma once
// The main window, registered in Forms(), set to listen on COM2 for "NMBR ="
// after "AT#CID=4", over a fresh working directory, with the fixed clock, the
// fake player and message boxes recorded instead of shown. Nothing is opened
// until a test starts listening.

#include "serial/comm32.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/message_box.h"

#include <gtest/gtest.h>

#include <memory>

namespace ringlova::test {

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() {
        Held() = {};
        Held().Main.PortDigit = "2";
        Held().Main.InitString = "AT#CID=4";
        Held().Main.SearchString = "NMBR =";
        form = std::make_unique<TForm2>(clock, player);
        Forms().Form2 = form.get();
    }
    ~MainWindowFixture() override {
        form->Modem->StopComm();
        form.reset();
        Forms() = {};
        Held() = {};
    }

    TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    FixedClock clock;
    FakeMediaPlayer player;
    std::unique_ptr<TForm2> form;
};

}  // namespace ringlova::test
