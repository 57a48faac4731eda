/*
 * Builds the expected file texts and the set of windows that the settings tests work on. SetUp
 * resets the held settings, creates the windows and registers them in Forms(), through which the
 * windows can reach one another; TearDown undoes this, because Held(), Forms() and the message box
 * recording are shared by all tests in the process. LoadBothFiles is a separate step, so a test
 * can first write its own files or change what is held.
 */
#include "tests/ui/settings_fixture.h"

#include "ui/parts/lamp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace ringlova::test {

std::string MainIni(const std::string& port, const std::string& init, const std::string& search,
                    const std::string& activate, const std::string& minimise, const std::string& background,
                    const std::string& textBox) {
    // Fifteen lines: the header, then a label line and a value line for each of the seven values.
    // In Lines() the port is therefore at index 2, the init string at 4 and the search string at
    // 6. The \xE4 escapes are CP1252 bytes.
    return "[OPTION]\r\nPort=\r\n" + port + "\r\nInit=\r\n" + init + "\r\nHandle =\r\n" + search +
           "\r\nAktivera=\r\n" + activate + "\r\nMinimera=\r\n" + minimise + "\r\nBakgrundsf\xE4rg=\r\n" +
           background + "\r\nTextrutef\xE4rg=\r\n" + textBox + "\r\n";
}

std::string RingIni(const std::string& show, const std::string& seconds, const std::string& sound,
                    const std::string& reserved, const std::string& title, const std::string& ignore) {
    // The seconds and the reserved line have no label of their own; they directly follow the
    // values for show and sound.
    return "[OPTIONS2]\r\nVisa popupp:\r\n" + show + "\r\n" + seconds + "\r\nSpela ljud:\r\n" + sound + "\r\n" +
           reserved + "\r\n\xC4ndra rubriken=\r\n" + title + "\r\nIgnorera skyddade nummer=\r\n" + ignore + "\r\n";
}

void TypeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    // Text after the last CR LF counts as a line, but a closing CR LF adds no empty one.
    // "a\r\n\r\nb" gives "a", "" and "b".
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

void SettingsUiTest::SetUp() {
    Held() = {};
    MessageBoxSeam::SetRecording(true);
    form2 = std::make_unique<TForm2>(clock, player);
    form3 = std::make_unique<TForm3>();
    form7 = std::make_unique<TForm7>();
    form8 = std::make_unique<TForm8>();
    form9 = std::make_unique<TForm9>();
    form10 = std::make_unique<TForm10>();
    form13 = std::make_unique<TForm13>();
    form14 = std::make_unique<TForm14>();
    FormSet& forms = Forms();
    forms.Form2 = form2.get();
    forms.Form3 = form3.get();
    forms.Form7 = form7.get();
    forms.Form8 = form8.get();
    forms.Form9 = form9.get();
    forms.Form10 = form10.get();
    forms.Form13 = form13.get();
    forms.Form14 = form14.get();
}

void SettingsUiTest::TearDown() {
    // The windows are destroyed only with the fixture object, after TearDown, so the shared
    // pointers are cleared while they still point to live windows.
    Forms() = {};
    Held() = {};
    MessageBoxSeam::TakeErrors();
    MessageBoxSeam::TakeQuestions();
    MessageBoxSeam::SetRecording(false);
}

void SettingsUiTest::LoadBothFiles() {
    // Defaults are written only where a file is missing, so a file the test wrote beforehand is
    // loaded as it is.
    if (MainSettingsMissing()) WriteMainDefaults(MainDefaults::Full);
    LoadMainSettings(Held().Main, 7);
    if (RingSettingsMissing()) WriteRingDefaults(kReservedLine);
    LoadRingSettings(Held().Ring);
}

SettingsUiTest::StartControls SettingsUiTest::Controls() const {
    // The order must follow the fields of StartControls: all five are bool, so a swap would still
    // compile.
    return {form2->StartStopp->menuAction()->isEnabled(), form2->Start1->isEnabled(), form2->Stop1->isEnabled(),
            form2->Lighton->isEnabled(), form2->Lightoff->isEnabled()};
}

}  // namespace ringlova::test
