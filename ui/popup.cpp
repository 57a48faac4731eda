#include "ui/popup.h"

namespace ringlova {

TForm8::TForm8(QWidget* parent) : QWidget(parent) {}

}  // namespace ringlova
