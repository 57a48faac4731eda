# Main window, tray icon and exit confirmation.
find_package(Qt6 REQUIRED COMPONENTS Test)
ringlova_add_qt_gtest(ui_shell_test
  SOURCES shell_main_window_test.cpp shell_tray_icon_test.cpp shell_exit_confirmation_test.cpp
    shell_error_flood_test.cpp shell_tray_late_test.cpp
    shell_modem_loss_test.cpp shell_modem_advice_test.cpp shell_block_actions_test.cpp desktop_dialog_test.cpp
  LIBS ringlova_ui Qt6::Test)
