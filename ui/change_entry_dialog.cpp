#include "ui/change_entry_dialog.h"

namespace ringlova {

TForm14::TForm14(QWidget* parent) : QDialog(parent) {}

}  // namespace ringlova
