#include "ui/colour_schemes.h"

#include "settings/settings_files.h"
#include "ui/add_entry_dialog.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/on_ring_dialog.h"
#include "ui/parts/contrast.h"
#include "ui/parts/log_list.h"
#include "ui/popup.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>

#include <array>
#include <vector>

namespace ringlova {

namespace {

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    if (!widget) return;
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    if (role == QPalette::Window) widget->setAutoFillBackground(true);
    MatchTextTo(*widget, role, colour);  // a background set here gets its readable text
}

// The background windows in their order; the add-entry window only when a
// colour is chosen from the menu, not at start-up.
std::vector<QWidget*> BackgroundWindows(bool withAddEntry) {
    const FormSet& f = Forms();
    std::vector<QWidget*> windows{f.Form2, f.Form3, f.Form7, f.Form8, f.Form9, f.Form10};
    if (withAddEntry) windows.push_back(f.Form13);
    return windows;
}

// The text boxes in their order; the same set at start-up and for a choice.
std::vector<QWidget*> TextBoxes() {
    const FormSet& f = Forms();
    std::vector<QWidget*> boxes;
    if (f.Form2) boxes.push_back(f.Form2->Memo1);
    if (f.Form10) boxes.insert(boxes.end(), {f.Form10->Edit1, f.Form10->Edit2});
    if (f.Form7) boxes.push_back(f.Form7->Memo2);
    if (f.Form13) boxes.insert(boxes.end(), {f.Form13->Edit1, f.Form13->Edit2});
    if (f.Form3) boxes.push_back(f.Form3->ComboBox1);
    if (f.Form9) boxes.push_back(f.Form9->Edit1);
    return boxes;
}

// The six items of a group's submenu, b1 to b6 or t1 to t6; empty without a main window.
std::vector<QAction*> MenuItems(ColourGroup group) {
    TForm2* main = Forms().Form2;
    if (!main) return {};
    if (group == ColourGroup::Background) return {main->b1, main->b2, main->b3, main->b4, main->b5, main->b6};
    return {main->t1, main->t2, main->t3, main->t4, main->t5, main->t6};
}

// Marks item n of the group and unmarks the other five, in order.
void Mark(ColourGroup group, int n) {
    int item = 1;
    for (QAction* action : MenuItems(group)) {
        action->setCheckable(true);
        action->setChecked(item++ == n);
    }
}

// Colour 2 is the desktop's button face: a window or box showing it is
// coloured again whenever the desktop's palette changes, so that it follows
// the desktop's scheme like the windows that keep their design colour.
constexpr const char* kShowsButtonFace = "ringlovaShowsButtonFace";

void SetSchemeColour(QWidget* widget, QPalette::ColorRole role, int n) {
    if (!widget) return;
    SetBackground(widget, role, SchemeColour(n));
    widget->setProperty(kShowsButtonFace, n == 2);
}

void ColourButtonFaceAgain() {
    const QColor face = SchemeColour(2);
    for (QWidget* window : BackgroundWindows(true)) {
        if (window && window->property(kShowsButtonFace).toBool()) SetBackground(window, QPalette::Window, face);
    }
    for (QWidget* box : TextBoxes()) {
        if (box && box->property(kShowsButtonFace).toBool()) SetBackground(box, QPalette::Base, face);
    }
}

// Sees the application's palette change; the application object is the one
// receiver of that event that does not depend on which windows exist.
class ButtonFaceFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) ColourButtonFaceAgain();
        return false;
    }
};

void FollowButtonFace() {
    static QPointer<ButtonFaceFollower> follower;
    if (follower || !qApp) return;
    follower = new ButtonFaceFollower(qApp);
    qApp->installEventFilter(follower);
}

void ColourBackgrounds(int n, bool withAddEntry) {
    FollowButtonFace();
    for (QWidget* window : BackgroundWindows(withAddEntry)) SetSchemeColour(window, QPalette::Window, n);
}

void ColourTextBoxes(int n) {
    FollowButtonFace();
    for (QWidget* box : TextBoxes()) SetSchemeColour(box, QPalette::Base, n);
}

// Rewrites ringlova.ini from the held values and the marks. The held port digit
// is written as it stands, also when a hand-edited file made it none of "1" to
// "4", so every later value keeps its line.
void RewriteMainSettings() {
    MainSettings& held = Held().Main;
    held.BackgroundCode = MarkedColourCode(ColourGroup::Background);
    held.TextBoxCode = MarkedColourCode(ColourGroup::TextBox);
    SaveMainSettings(held);
}

}  // namespace

QColor SchemeColour(int n) {
    switch (n) {
        case 1: return QColor(255, 255, 255);
        case 2: return QApplication::palette().color(QPalette::Button);
        case 3: return QColor(255, 0, 0);
        case 4: return QColor(0, 128, 0);
        case 5: return QColor(0, 0, 255);
        case 6: return QColor(255, 255, 0);
        default: return QColor();
    }
}

std::string MarkedColourCode(ColourGroup group) {
    int item = 1;
    for (QAction* action : MenuItems(group)) {
        if (action->isChecked()) return ColourCode(group, item);
        ++item;
    }
    const MainSettings& held = Held().Main;
    return group == ColourGroup::Background ? held.BackgroundCode : held.TextBoxCode;
}

void BackgroundChosen(int n) {
    ColourBackgrounds(n, true);
    Mark(ColourGroup::Background, n);
    RewriteMainSettings();
}

void TextBoxChosen(int n) {
    ColourTextBoxes(n);
    Mark(ColourGroup::TextBox, n);
    RewriteMainSettings();
}

void ApplySavedColours() {
    const MainSettings& held = Held().Main;
    if (int n = ColourNumber(ColourGroup::Background, held.BackgroundCode)) {
        ColourBackgrounds(n, false);
        Mark(ColourGroup::Background, n);
    }
    if (int n = ColourNumber(ColourGroup::TextBox, held.TextBoxCode)) {
        ColourTextBoxes(n);
        Mark(ColourGroup::TextBox, n);
    }
}

}  // namespace ringlova
