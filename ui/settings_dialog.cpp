#include "ui/settings_dialog.h"

namespace ringlova {

TForm10::TForm10(QWidget* parent) : QDialog(parent) {}

}  // namespace ringlova
