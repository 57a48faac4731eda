// The main window as designed: controls, menu bar and tray menu.
#include "ui/main_window.h"
#include "ui/parts/contrast.h"
#include "ui/parts/design.h"

#include "serial/comm32.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/lamp.h"
#include "ui/parts/panel_bar.h"
#include "ui/parts/tray_icon.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace ringlova {

namespace {
// Makes one copy of the large title. BuildControls calls it twice with slightly different
// rectangles and colours, so everything but colour and geometry is fixed here and the two copies
// keep the same letter shapes.
QLabel* TitleLabel(QWidget* parent, const QColor& colour, QRect geometry) {
    auto* label = new QLabel(QStringLiteral("Ringlova v1.7"), parent);
    label->setFont(DesignFont("Arial", 32, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

// The colour menus mark the chosen colour and show nothing beside the others,
// where some styles draw an empty check box.
class MarkOnlyChosenStyle : public QProxyStyle {
public:
    // Works on the drawing alone: the action stays checkable and checked state is untouched, so a
    // mark appears as soon as the item is checked. Elements other than menu items, and items that
    // are checked or not checkable, go to the base style as they come.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && element == CE_MenuItem && item->checkType != QStyleOptionMenuItem::NotCheckable && !item->checked) {
            // The option arrives const and belongs to the caller, so the change is made on a copy
            // that lives for this one draw.
            QStyleOptionMenuItem unmarked(*item);
            unmarked.checkType = QStyleOptionMenuItem::NotCheckable;
            QProxyStyle::drawControl(element, &unmarked, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A menu item whose handler runs inside the standard error handler.
template <typename Handler>
QAction* Item(QMenu* menu, const QString& caption, Handler handler) {
    QAction* action = menu->addAction(caption);
    // The handler is copied into the connection, so the temporary lambdas passed by the builders
    // may go out of scope. With the menu as context object, the connection ends when the menu is
    // destroyed.
    QObject::connect(action, &QAction::triggered, menu, [handler] { RunGuarded(handler); });
    return action;
}
}  // namespace

// Runs first in the constructor. The members set here are plain pointers; the widgets belong to
// the client widget, which belongs to the window. SetListeningControls touches both lamps and
// items of both menus, so it may only be called after all three Build methods.
void TForm2::BuildControls() {
    auto* client = new QWidget(this);
    // The constructor fixes the window at this height plus the menu bar's, so the rows below must
    // fit in 279: headings 31 to 50, call list 50 to 256, bottom bar 258 to 279.
    client->setFixedSize(680, 279);
    setCentralWidget(client);

    Label4 = TitleLabel(client, QColor(128, 0, 0), QRect(228, 1, 232, 37));
    // Created after Label4 and therefore stacked above it. It lies 1 pixel further left and 3
    // higher, so the dark red copy shows as a shadow at the lower right.
    Label3 = TitleLabel(client, QColor(255, 0, 0), QRect(227, -2, 232, 37));

    // Both lamps share one spot and one is visible at a time: red while stopped, where a click
    // starts, and green while listening, where a click stops. SetListeningControls swaps them.
    Lightoff = new TLamp(client, QColor(255, 0, 0));
    Lightoff->move(644, 5);
    Lightoff->setToolTip(QStringLiteral("Slå på Ringlova"));
    Lightoff->OnClick = [this] { StartClick(); };
    Lighton = new TLamp(client, QColor(0, 255, 0));
    Lighton->move(644, 5);
    Lighton->setToolTip(QStringLiteral("Slå av Ringlova"));
    Lighton->OnClick = [this] { StopClick(); };
    // Matches the disabled Stop item: the window begins as not listening.
    Lighton->hide();

    StatusBar2 = new TPanelBar(client,
                               {{QStringLiteral("Nummer"), 95},
                                {QStringLiteral("Tid"), 64},
                                {QStringLiteral("Datum"), 88},
                                {QStringLiteral("Namn"), 183},
                                {QStringLiteral("Ort"), 0}},
                               QFrame::Raised);
    StatusBar2->setGeometry(4, 31, 671, 19);

    Memo1 = new QPlainTextEdit(client);
    Memo1->setGeometry(4, 50, 672, 206);
    Memo1->setFont(DesignFont("Courier New", 13, true));
    QPalette memoPalette = Memo1->palette();
    // The text colour is computed from the base colour the palette has at this moment, so the list
    // stays legible under a dark desktop theme too.
    memoPalette.setColor(QPalette::Text, ReadableOn(memoPalette.color(QPalette::Base)));
    Memo1->setPalette(memoPalette);
    // Only the user's typing is barred; AddCallLine still appends from code.
    Memo1->setReadOnly(true);
    // Each call line keeps to a single row, and a long one is reached by scrolling sideways.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(false);

    StatusBar1 = new TPanelBar(client,
                               {{QStringLiteral("Ringlova"), 85},
                                {QStringLiteral("Version 1.7"), 85},
                                {QStringLiteral("Den svenska nummerpresentatören för Windows 95 / NT"), 0}},
                               QFrame::Sunken);
    StatusBar1->setGeometry(0, 258, 680, 21);
    QPalette barPalette = StatusBar1->palette();
    barPalette.setColor(QPalette::WindowText, Qt::black);
    StatusBar1->setPalette(barPalette);
}

void TForm2::BuildMenus() {
    QMenuBar* bar = menuBar();
    Arkiv = bar->addMenu(QStringLiteral("&Arkiv"));
    Avsluta1 = Item(Arkiv, QStringLiteral("&Avsluta"), [this] { AvslutaClick(); });
    Minimera1 = Item(Arkiv, QStringLiteral("&Minimera"), [this] { Minimera1Click(); });

    StartStopp = bar->addMenu(QStringLiteral("Start/Sto&pp"));
    Start = Item(StartStopp, QStringLiteral("&Start"), [this] { StartClick(); });
    Stop = Item(StartStopp, QStringLiteral("Sto&p"), [this] { StopClick(); });
    Initialisera = Item(StartStopp, QStringLiteral("Initialisera &modemet"), [this] { InitialiseraClick(); });
    // Listening() reads this item's enabled state, so it must be off until PortOpened has run.
    // Left enabled, the window would report that it listens with no port open.
    Stop->setEnabled(false);
    Initialisera->setEnabled(false);

    Installningar = bar->addMenu(QStringLiteral("&Inställningar"));
    Installningar2 = Item(Installningar, QStringLiteral("&Inställningar..."), [this] { Installningar2Click(); });
    Vidringning1 = Item(Installningar, QStringLiteral("&Vid ringning..."), [this] { Vidringning1Click(); });

    Namnbas = bar->addMenu(QStringLiteral("&Namnbas"));
    Namnbas2 = Item(Namnbas, QStringLiteral("&Namnbas..."), [this] { Namnbas2Click(); });

    Frger1 = bar->addMenu(QStringLiteral("&Färger"));
    Bakgrund = Frger1->addMenu(QStringLiteral("&Bakgrund"));
    Textrutor = Frger1->addMenu(QStringLiteral("&Textrutor"));
    // One style serves both submenus. setStyle does not take ownership, so the style is parented
    // to the colour menu to be deleted with it.
    auto* markStyle = new MarkOnlyChosenStyle;
    markStyle->setParent(Frger1);
    Bakgrund->setStyle(markStyle);
    Textrutor->setStyle(markStyle);
    // The position in this table is the colour's number less one, and the four tables below must
    // keep the same order. Index 3, "&Grön", goes with b4 and t4, whose handlers call
    // BackgroundChosen(4) and TextBoxChosen(4).
    const QString colours[6] = {QStringLiteral("&Vit"),  QStringLiteral("Gr&å"), QStringLiteral("&Röd"),
                                QStringLiteral("&Grön"), QStringLiteral("&Blå"), QStringLiteral("G&ul")};
    // Addresses of the members, so that the loop fills the named fields b1 to b6 and t1 to t6
    // themselves.
    QAction** backgrounds[6] = {&b1, &b2, &b3, &b4, &b5, &b6};
    QAction** textBoxes[6] = {&t1, &t2, &t3, &t4, &t5, &t6};
    void (TForm2::*backgroundHandlers[6])() = {&TForm2::b1Click, &TForm2::b2Click, &TForm2::b3Click,
                                               &TForm2::b4Click, &TForm2::b5Click, &TForm2::b6Click};
    void (TForm2::*textBoxHandlers[6])() = {&TForm2::t1Click, &TForm2::t2Click, &TForm2::t3Click,
                                            &TForm2::t4Click, &TForm2::t5Click, &TForm2::t6Click};
    for (int i = 0; i < 6; ++i) {
        // Copied into locals for the lambdas to capture by value: the tables are gone when this
        // method returns, long before an item is chosen.
        auto background = backgroundHandlers[i];
        auto textBox = textBoxHandlers[i];
        *backgrounds[i] = Item(Bakgrund, colours[i], [this, background] { (this->*background)(); });
        *textBoxes[i] = Item(Textrutor, colours[i], [this, textBox] { (this->*textBox)(); });
        (*backgrounds[i])->setCheckable(true);
        (*textBoxes[i])->setCheckable(true);
    }

    Loggfil = bar->addMenu(QStringLiteral("&Loggfil"));
    Visaloggfilen1 = Item(Loggfil, QStringLiteral("Visa &loggfilen..."), [this] { Visaloggfilen1Click(); });

    Hjlp1 = bar->addMenu(QStringLiteral("&Hjälp"));
    OmRinglova1 = Item(Hjlp1, QStringLiteral("&Om Ringlova..."), [this] { OmRinglova1Click(); });
}

// Must run before the constructor hands PopupMenu1 to the tray icon. The constructor later appends
// a separator and the item for blocking the last caller below these.
void TForm2::BuildTrayMenu() {
    PopupMenu1 = new QMenu(this);
    Avsluta2 = Item(PopupMenu1, QStringLiteral("&Avsluta"), [this] { Avsluta2Click(); });
    PopupMenu1->addSeparator();  // N3
    // This item and the next share their handlers with the menu bar, while Avsluta2 has a handler
    // and hook of its own.
    Namnbas1 = Item(PopupMenu1, QStringLiteral("&Namnbas"), [this] { Namnbas2Click(); });
    Loggfil1 = Item(PopupMenu1, QStringLiteral("&Loggfil"), [this] { Visaloggfilen1Click(); });
    PopupMenu1->addSeparator();  // N1
    Start1 = Item(PopupMenu1, QStringLiteral("&Start"), [this] { StartClick(); });
    Stop1 = Item(PopupMenu1, QStringLiteral("Sto&p"), [this] { StopClick(); });
    // Start1 and Stop1 mirror Start and Stop, and SetListeningControls switches the pairs
    // together. Listening() looks at Stop alone, so this one must be set to agree with it.
    Stop1->setEnabled(false);
    PopupMenu1->addSeparator();  // N2
    Maximera = Item(PopupMenu1, QStringLiteral("&Maxmiera"), [this] { MaximeraClick(); });
}

}  // namespace ringlova
