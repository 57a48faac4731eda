// The exit confirmation: its two buttons are the only way out.
#include "ui/exit_confirmation.h"

#include "ui/program_end.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

// The form is used through its real buttons, and the installed ender only adds to `ended`, so a
// test can see that the program would have ended while the test run goes on. The ender captures
// this fixture, so the destructor must take it out before the fixture goes.
class ExitConfirmationTest : public ::testing::Test {
protected:
    ExitConfirmationTest() {
        SetProgramEnder([this] { ++ended; });
        form.show();
    }
    ~ExitConfirmationTest() override { SetProgramEnder({}); }

    int ended = 0;
    TForm11 form;
};

TEST_F(ExitConfirmationTest, HasItsTextsAndButtons) {
    EXPECT_EQ(form.windowTitle(), "Avsluta Ringlova?");
    EXPECT_EQ(form.size(), QSize(309, 93));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Om du avslutar kommer det ej att registreras några samtal!"));
    EXPECT_EQ(form.tabort->text(), "&Ja avsluta");
    EXPECT_EQ(form.tabort->geometry(), QRect(6, 62, 103, 25));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("&Nej fortsätt logga samtal"));
    EXPECT_EQ(form.Button1->geometry(), QRect(116, 62, 187, 25));
}

// Escape and a close request both bypass the buttons, so the form must still be visible after the
// two of them.
TEST_F(ExitConfirmationTest, EscapeAndClosingDoNothing) {
    QTest::keyClick(&form, Qt::Key_Escape);
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ended, 0);
}

TEST_F(ExitConfirmationTest, NejClosesAndTheProgramGoesOn) {
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ended, 0);
}

// The count must be exactly 1: one click asks for the end once.
TEST_F(ExitConfirmationTest, JaEndsTheProgram) {
    form.tabort->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace ringlova
