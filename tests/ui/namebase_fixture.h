#pragma once
// The name base window and both entry dialogs, registered in Forms(), over a
// fresh working directory, with message boxes recorded instead of shown.

#include "namebase/name_base_file.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/temp_dir.h"
#include "ui/add_entry_dialog.h"
#include "ui/change_entry_dialog.h"
#include "ui/forms.h"
#include "ui/namebase_window.h"
#include "ui/parts/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace ringlova::test {

class NameBaseUiTest : public ::testing::Test {
protected:
    NameBaseUiTest() {
        Forms().Form3 = &form3;
        Forms().Form13 = &form13;
        Forms().Form14 = &form14;
    }
    ~NameBaseUiTest() override { Forms() = {}; }

    void WriteBase(const std::string& bytes) const { dir.Write(kNameBaseFile, bytes); }
    std::string Base() const { return dir.Read(kNameBaseFile); }

    // Opened from the menu, then made active, as the user sees it.
    void Open() {
        form3.Namnbas2Click();
        form3.FormActivate();
    }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < form3.ComboBox1->count(); ++i) rows.append(form3.ComboBox1->itemText(i));
        return rows;
    }

    // Picks a row as the user does, through the list's own signal.
    void Pick(int row) {
        form3.ComboBox1->setCurrentIndex(row);
        emit form3.ComboBox1->activated(row);
    }

    void PickName(const QString& name) {
        const int row = form3.ComboBox1->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        Pick(row);
    }

    TempWorkDir dir;
    MessageBoxSeam::ScopedRecording recording;
    TForm3 form3;
    TForm13 form13;
    TForm14 form14;
};

}  // namespace ringlova::test
