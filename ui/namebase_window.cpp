#include "ui/namebase_window.h"

#include "namebase/name_base_file.h"
#include "ui/add_entry_dialog.h"
#include "ui/change_entry_dialog.h"
#include "ui/forms.h"
#include "ui/namebase_controls.h"
#include "ui/parts/application.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/escape_closes.h"
#include "ui/parts/message_box.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <stdexcept>

namespace ringlova {

namespace {

// Rows of the dropped-down list are 15 pixels high, as designed.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(15);
        return size;
    }
};

// The name list is a drop-down list box: its closed face and its popup both
// show the text-box colour (QPalette::Base, which the colour menus set) flat,
// as chosen, beside the style's arrow button, and the popup is the list view
// that honours twelve rows, not the menu-like popup of some styles, which grows
// to the height of the screen and has its own colours.
class ListBoxStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option); box && control == CC_ComboBox) {
            // The style draws the face as a button, with its gradient; the
            // field where the name stands gets the chosen colour itself.
            const QRect field = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
            painter->fillRect(field, box->palette.brush(QPalette::Base));
        }
    }
};

// Swedish order, so that Å, Ä and Ö come after Z. Equal names stay in file
// order, each its own row.
void SortedSwedish(std::vector<std::pair<QString, bool>>& names) {
    QCollator collator{QLocale(QLocale::Swedish, QLocale::Sweden)};
    std::stable_sort(names.begin(), names.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
}

NameBaseDialogSeam::Runner& ModalRunner() {
    static NameBaseDialogSeam::Runner runner;
    return runner;
}

// A dialog or message box that closes hands the activation back to the window
// that opened it, so that its FormActivate refills the list; a window manager
// may or may not do so by itself.
void ActivateAgain(QWidget& window) {
    if (window.isVisible()) window.activateWindow();
}

void ShowModally(QDialog& dialog, QWidget& opener) {
    if (ModalRunner()) {
        ModalRunner()(dialog);
    } else {
        dialog.exec();
    }
    ActivateAgain(opener);
}

template <typename Window>
Window& Required(Window* window, const char* what) {
    if (!window) throw std::logic_error(std::string(what) + " finns inte");
    return *window;
}

}  // namespace

void ShowEntryDialog(QDialog& dialog, QWidget& opener) { ShowModally(dialog, opener); }

namespace NameBaseDialogSeam {
void SetModalRunner(Runner runner) { ModalRunner() = std::move(runner); }
}  // namespace NameBaseDialogSeam

TForm3::TForm3(QWidget* parent) : QWidget(parent), nameBaseWatch_(kNameBaseFile) {
    setWindowTitle(QStringLiteral("Namnbas"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(314, 280);
    setFont(DesignFont("Liberation Sans", 11));
    setAutoFillBackground(true);

    Bevel1 = PlaceBevel(this, QRect(6, 7, 300, 266));

    const QFont heading = DesignFont("Arial", 11, true);
    const QFont value = DesignFont("Courier New", 11);
    Label6 = PlaceLabel(this, QStringLiteral("Namn                           :"), 14, 11, heading);
    Label7 = PlaceLabel(this, QStringLiteral("Telefonnummer       :"), 14, 26, heading);
    Label14 = PlaceLabel(this, QStringLiteral("Antal namn i basen  :"), 15, 41, heading);
    Label8 = PlaceLabel(this, QString(), 133, 11, value);
    Label9 = PlaceLabel(this, QString(), 132, 26, value);
    Label3 = PlaceLabel(this, QString(), 132, 41, value);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setFont(DesignFont("Courier New", 13, true));
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(12);
    auto* listStyle = new ListBoxStyle;
    listStyle->setParent(ComboBox1);
    ComboBox1->setStyle(listStyle);
    ComboBox1->setItemDelegate(new FixedRowDelegate(ComboBox1));
    // A plain list of texts: filling it again with the names of the last fill
    // shares them instead of making an item of each.
    names_ = new TNameListModel(ComboBox1);
    ComboBox1->setModel(names_);
    if (auto* rows = qobject_cast<QListView*>(ComboBox1->view())) rows->setUniformItemSizes(true);
    ComboBox1->setGeometry(15, 60, 198, 21);
    ComboBox1->setAccessibleName(QStringLiteral("Namn i basen"));
    ComboBox1->installEventFilter(this);

    tabort = PlaceButton(this, QStringLiteral("&Ta bort"), QRect(217, 32, 82, 25));
    Ny = PlaceButton(this, QStringLiteral("&Ny"), QRect(217, 58, 82, 25));
    andra = PlaceButton(this, QStringLiteral("&Ändra"), QRect(217, 86, 82, 25));
    Stang = PlaceButton(this, QStringLiteral("&Stäng"), QRect(215, 239, 82, 25));
    tabort->setEnabled(false);
    andra->setEnabled(false);

    setTabOrder(Ny, tabort);
    setTabOrder(tabort, Stang);
    setTabOrder(Stang, ComboBox1);
    setTabOrder(ComboBox1, andra);

    connect(ComboBox1, &QComboBox::activated, this, [this] { RunGuarded([this] { ComboBox1Change(); }); });
    connect(Ny, &QPushButton::clicked, this, [this] { RunGuarded([this] { NyClick(); }); });
    connect(tabort, &QPushButton::clicked, this, [this] { RunGuarded([this] { tabortClick(); }); });
    connect(andra, &QPushButton::clicked, this, [this] { RunGuarded([this] { andraClick(); }); });
    connect(Stang, &QPushButton::clicked, this, [this] { RunGuarded([this] { StangClick(); }); });
    CloseOnEscape(*this, [this] { StangClick(); });

    CentreOnScreen(*this);
}

void TForm3::Namnbas2Click() {
    ComboBox1->setEnabled(true);
    Ny->setEnabled(true);
    DisableEntryButtons();
    ComboBox1->clear();
    ClearShownEntry();
    ShowAsked(*this);  // perhaps already open, behind another window or minimised
}

void TForm3::FormActivate() {
    FillList();
    ShowCount();
}

void TForm3::ComboBox1Click() { FillList(); }

void TForm3::ComboBox1Change() {
    const QString picked = ComboBox1->currentText();
    tabort->setEnabled(!picked.isEmpty());
    andra->setEnabled(!picked.isEmpty());
    const NameLookup entry = FindByName(ToCp1252(picked));
    if (entry.found) {
        SetLabelText(Label8, picked);
        SetLabelText(Label9, FromCp1252(entry.number));
    }
    ShowCount();
}

void TForm3::NyClick() {
    TForm13& dialog = Required(Forms().Form13, "TForm13");
    ComboBox1->setEnabled(false);
    dialog.OfferCallNumber({});
    dialog.Edit1->clear();  // the dialog's change handlers disable its OK button
    dialog.Edit2->clear();
    ComboBox1->clear();
    ClearShownEntry();
    dialog.HideComplaints();
    dialog.Edit1->setFocus();  // every opening starts at the number, wherever the last one left the focus
    DisableEntryButtons();
    ShowModally(dialog, *this);  // CheckBox2 keeps the state it was last left in
}

void TForm3::tabortClick() {
    const MsgAnswer answer = AskYesNo(QStringLiteral("Är du säker på att du vill ta bort namnet?"));
    ActivateAgain(*this);  // FormActivate follows once this handler is done
    if (answer != MsgAnswer::Yes) {
        ClearShownEntry();
        ComboBox1->clear();
        DisableEntryButtons();
        return;
    }
    RemoveByNumber(ToCp1252(Label9->text()));
    ClearShownEntry();
    ComboBox1->clear();
    DisableEntryButtons();
    FillList();
    ShowCount();
}

void TForm3::andraClick() {
    TForm14& dialog = Required(Forms().Form14, "TForm14");
    ComboBox1->setEnabled(false);
    dialog.OldNumber = ToCp1252(Label9->text());
    dialog.ShowEntry(Label9->text(), Label8->text());
    ComboBox1->clear();
    ClearShownEntry();
    DisableEntryButtons();
    // An entry removed by another program since it was picked leaves the box
    // unticked, as a new entry would be.
    dialog.CheckBox2->setChecked(FindByNumber(dialog.OldNumber).ignore);
    ShowModally(dialog, *this);
}

void TForm3::StangClick() { hide(); }

void TForm3::FillList() {
    if (nameBaseWatch_.MayHaveChanged()) {
        EnsureNameBase();
        nameBaseWatch_.Arm();  // a write from now on makes the next fill read again
        const std::optional<FileStamp> stamp = StampOfPath(kNameBaseFile);  // before the read
        std::vector<std::pair<QString, bool>> names;
        for (const NameBaseEntry& entry : ReadEntries()) names.emplace_back(FromCp1252(entry.name), entry.Ignore());
        SortedSwedish(names);
        sortedNames_.clear();
        sortedBlocked_.clear();
        for (auto& [name, blocked] : names) {
            sortedNames_.append(std::move(name));
            sortedBlocked_.push_back(blocked);
        }
        if (stamp) nameBaseWatch_.Read(*stamp);
    }
    if (!names_->stringList().isSharedWith(sortedNames_)) {
        names_->setStringList(sortedNames_);
        names_->SetBlockedRows(sortedBlocked_);
    }
    ComboBox1->setCurrentIndex(-1);  // a refilled list has no row picked
}

void TForm3::ShowCount() { SetLabelText(Label3, QString::number(ComboBox1->count())); }

void TForm3::ClearShownEntry() {
    SetLabelText(Label8, QString());
    SetLabelText(Label9, QString());
}

void TForm3::DisableEntryButtons() {
    tabort->setEnabled(false);
    andra->setEnabled(false);
}

bool TForm3::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) activation_.Activated([this] { FormActivate(); });
    return QWidget::event(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1 && event->type() == QEvent::FocusIn) {
        // The focus coming back from the list's own popup, or with the whole
        // window, is not the list receiving the focus from another control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            RunGuarded([this] { ComboBox1Click(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm3::closeEvent(QCloseEvent* event) {
    RunGuarded([this] { StangClick(); });
    event->accept();
}

}  // namespace ringlova
