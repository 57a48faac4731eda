// "Skrivbordet": ringlova-desktop.ini and the autostart entry, as saved.
#include "ui/desktop_dialog.h"

#include "tests/support/temp_dir.h"
#include "ui/parts/autostart.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

class DesktopDialogTest : public ::testing::Test {
protected:
    // The dialog is a member and so is built before this body runs; the tests need the autostart
    // folder to be looked up when a click uses it, not when the dialog is made.
    DesktopDialogTest() : previous_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); }
    ~DesktopDialogTest() override { qputenv("XDG_CONFIG_HOME", previous_); }

    QString Entry() const {
        QFile file(config_.filePath(QStringLiteral("autostart/ringlova.desktop")));
        // A missing entry reads as an empty string, which the test takes as removed.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared first and so destroyed last: the working directory stays until the dialog is gone.
    test::TempWorkDir dir;
    QTemporaryDir config_;
    QByteArray previous_;
    TDesktopDialog dialog;
};

TEST_F(DesktopDialogTest, SavesTheNotificationChoiceAndTheAutostartEntry) {
    dialog.SkrivbordetClick();
    EXPECT_TRUE(dialog.NotificationAuto->isChecked());  // no file yet
    EXPECT_FALSE(dialog.Autostart->isChecked());
    dialog.NotificationOff->click();
    dialog.Autostart->click();
    dialog.Spara->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dir.Read("ringlova-desktop.ini"), "[desktop]\nnotification = off\n");
    EXPECT_TRUE(Entry().contains(QStringLiteral("\nExec=\"")));
    // currentPath is the temporary folder here; the closing quote makes sure nothing follows it in
    // the argument.
    EXPECT_TRUE(Entry().contains(QStringLiteral("--data-dir=") + QDir::currentPath() + QLatin1Char('"')));
    EXPECT_TRUE(Entry().contains(QStringLiteral("Comment[sv]=")));

    dialog.SkrivbordetClick();  // shows what is saved
    EXPECT_TRUE(dialog.NotificationOff->isChecked());
    EXPECT_TRUE(dialog.Autostart->isChecked());
    dialog.Autostart->click();
    dialog.Spara->click();
    EXPECT_TRUE(Entry().isEmpty());
    EXPECT_FALSE(AutostartEnabled());
}

TEST(AutostartTest, ExecQuotesThePathsAsDesktopEntriesWantThem) {
    const QString entry = AutostartEntry(QStringLiteral("/opt/my apps/ringlova"), QStringLiteral("/home/a\"b $x\\y"));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/my apps/ringlova\" \"--data-dir=/home/a\\\\\"b \\\\$x\\\\\\\\y\"\n")))
        << entry.toStdString();
}

}  // namespace
}  // namespace ringlova
