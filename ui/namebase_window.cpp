#include "ui/namebase_window.h"

namespace ringlova {

TForm3::TForm3(QWidget* parent) : QWidget(parent) {}

}  // namespace ringlova
