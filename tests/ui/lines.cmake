# The lines' states in the main window.
ringlova_add_qt_gtest(ui_lines_test
  SOURCES lines_status_test.cpp
  LIBS ringlova_ui)
