#include "ui/add_entry_dialog.h"

namespace ringlova {

TForm13::TForm13(QWidget* parent) : QDialog(parent) {}

}  // namespace ringlova
