/*
 * Moves the block rules between the file and the dialog's fields. SparrarClick reads the file and
 * ShowRules spreads the rules over ticks, prefix field and times; OkClick goes the other way
 * through FieldRules, and saves only when that returns rules. The typed prefixes pass through
 * ParseBlockRules, the parser of the file's own format, so the dialog has no second set of rules
 * for what a prefix is.
 */
#include "ui/block_rules_dialog.h"

#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace ringlova {

namespace {

// Ties a prefix to its check box through a pointer to member, so ShowRules and FieldRules walk the
// same table. A new tick needs a row here, a box created in the constructor and a member in the
// class.
struct Tick {
    const char* prefix;
    QCheckBox* TBlockRulesDialog::*box;
};
constexpr Tick kTicks[] = {
    {"0900", &TBlockRulesDialog::Premium0900},
    {"0939", &TBlockRulesDialog::Premium0939},
    {"0944", &TBlockRulesDialog::Premium0944},
    {"00", &TBlockRulesDialog::Abroad},
};

// Quiet times are held as minutes after midnight: 1320 gives 22:00, and MinuteOf turns 22:00 back
// into 1320. The value must lie in 0 to 1439 for a valid QTime.
QTime TimeOf(int minute) { return QTime(minute / 60, minute % 60); }
int MinuteOf(const QTime& time) { return time.hour() * 60 + time.minute(); }

}  // namespace

TBlockRulesDialog::TBlockRulesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Spärrar"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border, as the other dialogs

    auto* prefixes = new QGroupBox(QStringLiteral("Besvara och lägg på samtal från nummer som börjar med"), this);
    auto* prefixLayout = new QVBoxLayout(prefixes);
    Premium0900 = new QCheckBox(QStringLiteral("0900 (betalnummer)"), prefixes);
    Premium0939 = new QCheckBox(QStringLiteral("0939 (betalnummer)"), prefixes);
    Premium0944 = new QCheckBox(QStringLiteral("0944 (betalnummer)"), prefixes);
    Abroad = new QCheckBox(QStringLiteral("utlandet (00)"), prefixes);
    for (QCheckBox* box : {Premium0900, Premium0939, Premium0944, Abroad}) prefixLayout->addWidget(box);
    auto* ownLabel = new QLabel(QStringLiteral("&Andra (med komma emellan):"), prefixes);
    OwnPrefixes = new QLineEdit(prefixes);
    OwnPrefixes->setMaxLength(2000);
    ownLabel->setBuddy(OwnPrefixes);
    prefixLayout->addWidget(ownLabel);
    prefixLayout->addWidget(OwnPrefixes);
    layout->addWidget(prefixes);

    OnlyKnown = new QCheckBox(QStringLiteral("Släpp bara fram nummer som finns i namnbasen"), this);
    layout->addWidget(OnlyKnown);
    auto* note = new QLabel(QStringLiteral("Ett nummer i namnbasen utan \u201DIgnorera vid ringning\u201D ringer alltid "
                                           "fram. Skyddade nummer f\u00F6ljer \u201DIgnorera skyddade nummer\u201D."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* quietRow = new QHBoxLayout;
    Quiet = new QCheckBox(QStringLiteral("&Tyst mellan"), this);
    // These times are what the user sees until rules with quiet hours on are shown.
    QuietFrom = new QTimeEdit(QTime(22, 0), this);
    QuietTo = new QTimeEdit(QTime(7, 0), this);
    for (QTimeEdit* edit : {QuietFrom, QuietTo}) edit->setDisplayFormat(QStringLiteral("HH:mm"));
    quietRow->addWidget(Quiet);
    quietRow->addWidget(QuietFrom);
    quietRow->addWidget(new QLabel(QStringLiteral("och"), this));
    quietRow->addWidget(QuietTo);
    quietRow->addStretch();
    layout->addLayout(quietRow);
    auto* quietNote = new QLabel(QStringLiteral("D\u00E5 visas ingen popupp och inget l\u00E4ses upp; samtalet loggas."), this);
    layout->addWidget(quietNote);

    Problem = new QLabel(this);
    // The message repeats what the user typed, so it must not be read as rich text.
    Problem->setTextFormat(Qt::PlainText);
    Problem->setWordWrap(true);
    QPalette palette = Problem->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Problem->setPalette(palette);
    Problem->hide();
    layout->addWidget(Problem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    Ok = new QPushButton(QStringLiteral("&OK"), this);
    Ok->setDefault(true);
    buttons->addWidget(Avbryt);
    buttons->addWidget(Ok);
    layout->addLayout(buttons);

    // Follows the user's clicks; ShowRules sets the same enabled state itself.
    connect(Quiet, &QCheckBox::toggled, this, [this](bool on) {
        QuietFrom->setEnabled(on);
        QuietTo->setEnabled(on);
    });
    connect(Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, &QDialog::reject);
    // Default rules give the fields a defined state before any file is read, and disable the two
    // time fields when quiet hours are off.
    ShowRules(BlockRules{});
}

void TBlockRulesDialog::SparrarClick() {
    // Read anew at each opening, so edits given up with "&Avbryt" do not come back.
    ShowRules(ReadBlockRules().rules);
    show();
    // The dialog is not modal and may already be open behind another window; show alone would not
    // bring it forward.
    raise();
    activateWindow();
}

void TBlockRulesDialog::ShowRules(const BlockRules& rules) {
    QStringList own;
    // Cleared first, since the loop below only sets ticks and would leave those of the rules shown
    // before.
    for (const Tick& tick : kTicks) (this->*tick.box)->setChecked(false);
    for (const std::string& prefix : rules.prefixes) {
        // Only an exact match becomes a tick: "00" ticks Abroad, while "0046" goes to the field of
        // own prefixes.
        const auto tick = std::find_if(std::begin(kTicks), std::end(kTicks),
                                       [&prefix](const Tick& t) { return prefix == t.prefix; });
        if (tick != std::end(kTicks)) {
            (this->*tick->box)->setChecked(true);
        } else {
            own.append(FromCp1252(prefix));
        }
    }
    OwnPrefixes->setText(own.join(QStringLiteral(", ")));
    OnlyKnown->setChecked(rules.unknownRejected);
    Quiet->setChecked(rules.quiet.On());
    // Set directly, because toggled is not sent when setChecked leaves the box as it was.
    QuietFrom->setEnabled(rules.quiet.On());
    QuietTo->setEnabled(rules.quiet.On());
    // With quiet hours off the time fields keep what they held, so ticking the box offers those
    // times.
    if (rules.quiet.On()) {
        QuietFrom->setTime(TimeOf(rules.quiet.fromMinute));
        QuietTo->setTime(TimeOf(rules.quiet.toMinute));
    }
    Problem->hide();
}

// Shows or hides Problem although it is const: the label is reached through a pointer, and no
// member of the dialog itself changes.
std::optional<BlockRules> TBlockRulesDialog::FieldRules() const {
    // The own prefixes are read as the file would read them, so that what the
    // dialog accepts is exactly what the next call uses.
    std::string text = "[block]\nprefix = " + OwnPrefixes->text().toStdString() + "\n";
    // An empty field leaves out the prefix line altogether, so that the parser is not given a key
    // without a value.
    if (OwnPrefixes->text().trimmed().isEmpty()) text = "[block]\n";
    BlockRulesRead read = ParseBlockRules(text);
    // One bad prefix refuses the whole field. Only the first is named, by the text after ": " in
    // the parser's message.
    if (!read.skipped.empty()) {
        Problem->setText(QStringLiteral("Andra prefix: bara siffror, med komma emellan (") +
                         FromCp1252(read.skipped.front().substr(read.skipped.front().find(": ") + 2)) +
                         QStringLiteral(")"));
        Problem->show();
        return std::nullopt;
    }
    BlockRules rules;
    for (const Tick& tick : kTicks) {
        if ((this->*tick.box)->isChecked()) rules.prefixes.push_back(tick.prefix);
    }
    for (std::string& prefix : read.rules.prefixes) {
        // A prefix both ticked and typed is kept once: with 0900 ticked and "0900, 0701" typed the
        // result is 0900, 0701, ticks first.
        if (std::find(rules.prefixes.begin(), rules.prefixes.end(), prefix) == rules.prefixes.end())
            rules.prefixes.push_back(std::move(prefix));
    }
    rules.unknownRejected = OnlyKnown->isChecked();
    // The start may be later than the end: 22:00 to 07:00 becomes {1320, 420}. Unticked, the quiet
    // hours keep their default value.
    if (Quiet->isChecked()) rules.quiet = {MinuteOf(QuietFrom->time()), MinuteOf(QuietTo->time())};
    Problem->hide();
    return rules;
}

void TBlockRulesDialog::OkClick() {
    const std::optional<BlockRules> rules = FieldRules();
    if (!rules) return;
    // Saved before accept, so if saving raises an error the dialog stays open with the fields as
    // they were.
    SaveBlockRules(*rules);
    accept();
}

}  // namespace ringlova
