#pragma once
// The program's 16 x 16 icon, drawn in code: the main window's icon and the
// picture in the notification area.

#include <QIcon>

namespace ringlova {

QIcon ProgramIcon();

}  // namespace ringlova
