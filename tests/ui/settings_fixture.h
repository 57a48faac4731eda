#pragma once
// The windows the settings dialogs and the colour menus act on, created as the
// program entry creates them, in a fresh working directory, with the message
// boxes recording instead of showing and the digit sounds going to the fake player.

#include "settings/settings_files.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "ui/add_entry_dialog.h"
#include "ui/change_entry_dialog.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/on_ring_dialog.h"
#include "ui/parts/message_box.h"
#include "ui/popup.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ringlova::test {

// ringlova.ini as the program writes it, from its seven values.
std::string MainIni(const std::string& port, const std::string& init, const std::string& search,
                    const std::string& activate, const std::string& minimise, const std::string& background,
                    const std::string& textBox);
// ringning.ini as the program writes it; `reserved` is line 7.
std::string RingIni(const std::string& show, const std::string& seconds, const std::string& sound,
                    const std::string& reserved, const std::string& title, const std::string& ignore);
// Types the text into the widget one key press per character, as a keyboard
// would (QTest's key clicks take Latin-1 only).
void TypeText(QWidget* widget, const QString& text);
// The lines of a file's bytes, split at CR LF.
std::vector<std::string> Lines(const std::string& bytes);

class SettingsUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program's start-up of the settings: both files loaded into memory.
    void LoadBothFiles();

    // The start controls: "Start/Sto&pp", tray "&Start" and "Sto&p", the two lamps.
    struct StartControls {
        bool startStopp, start1, stop1, lighton, lightoff;
        bool operator==(const StartControls&) const = default;
        friend void PrintTo(const StartControls& c, std::ostream* os) {
            *os << "{StartStopp " << c.startStopp << ", Start1 " << c.start1 << ", Stop1 " << c.stop1
                << ", Lighton " << c.lighton << ", Lightoff " << c.lightoff << "}";
        }
    };
    StartControls Controls() const;
    static constexpr StartControls kAllDisabled{
        .startStopp = false, .start1 = false, .stop1 = false, .lighton = false, .lightoff = false};
    static constexpr StartControls kNotListening{
        .startStopp = true, .start1 = true, .stop1 = false, .lighton = true, .lightoff = true};

    TempWorkDir dir;
    FixedClock clock;
    FakeMediaPlayer player;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm7> form7;
    std::unique_ptr<TForm8> form8;
    std::unique_ptr<TForm9> form9;
    std::unique_ptr<TForm10> form10;
    std::unique_ptr<TForm13> form13;
    std::unique_ptr<TForm14> form14;
};

}  // namespace ringlova::test
