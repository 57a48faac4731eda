// Qt's own texts in the program's windows are Swedish once its translation is
// loaded: the context menus of the one-line and the multi-line text fields.
#include "app/desktop_start.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace ringlova {
namespace {

QStringList Captions(QMenu* menu) {
    QStringList captions;
    for (QAction* action : menu->actions()) captions << action->text().section(QLatin1Char('\t'), 0, 0);
    delete menu;
    return captions;
}

TEST(QtTranslationsTest, TextFieldMenusAreSwedish) {
    ASSERT_TRUE(LoadQtTranslations(*QCoreApplication::instance()));
    QLineEdit line;
    QPlainTextEdit memo;
    for (const QStringList& captions : {Captions(line.createStandardContextMenu()),
                                        Captions(memo.createStandardContextMenu())}) {
        EXPECT_TRUE(captions.contains(QStringLiteral("&Kopiera"))) << captions.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("Klistra &in"))) << captions.join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace
}  // namespace ringlova
