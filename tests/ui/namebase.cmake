find_package(Qt6 REQUIRED COMPONENTS Test)
ringlova_add_qt_gtest(namebase_ui_test
  SOURCES namebase_window_test.cpp entry_dialogs_test.cpp namebase_extras_test.cpp
  LIBS ringlova_ui Qt6::Test)
