#pragma once
// The program's icon: "ringlova" from the icon theme (installed in hicolor at
// 16 to 256 pixels and as SVG), or, where it is not installed, a 16 and 32
// pixel picture drawn in code. The main window's icon and the picture in the
// notification area.

#include <QIcon>

namespace ringlova {

QIcon ProgramIcon();

}  // namespace ringlova
