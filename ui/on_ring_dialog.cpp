#include "ui/on_ring_dialog.h"

namespace ringlova {

TForm9::TForm9(QWidget* parent) : QDialog(parent) {}

}  // namespace ringlova
