#include "ui/log_viewer.h"

namespace ringlova {

TForm7::TForm7(QWidget* parent) : QWidget(parent) {}

}  // namespace ringlova
