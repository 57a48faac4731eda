// Plain text for what comes from outside: a tooltip, which Qt reads as markup
// whenever the text looks like markup, shows the characters of the text.
#include "ui/parts/plain_text.h"

#include "tests/support/plain_rendering.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(ToolTipText, ShowsTheCharactersOfAnyText) {
    QStringList texts(std::begin(test::kMarkupNames), std::end(test::kMarkupNames));
    texts << QStringLiteral("Senaste: 0812345678") << QStringLiteral("&lt;b&gt;") << QStringLiteral("a < b > c")
          << QStringLiteral("Nils & Anna <x@y.se>") << QStringLiteral("  tv\u00e5  blanka\nrader");
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // A tooltip is a label that decides the form by itself.
        QLabel tip;
        tip.setTextFormat(Qt::AutoText);
        tip.setText(ToolTipText(text));
        tip.adjustSize();
        EXPECT_EQ(test::Rendered(tip), test::RenderedAs(tip, text, Qt::PlainText));
    }
    // What Qt shows plainly anyway is left as it is.
    EXPECT_EQ(ToolTipText(QStringLiteral("Senaste: 0812345678")), QStringLiteral("Senaste: 0812345678"));
}

}  // namespace
}  // namespace ringlova
