# Main window, tray icon, About, exit confirmation, the network dialog and their small helpers.
target_sources(ringlova_ui PRIVATE
  about_window.cpp
  application.cpp
  exit_confirmation.cpp
  lamp.cpp
  main_window.cpp
  main_window_layout.cpp
  notice_box.cpp
  network_dialog.cpp
  panel_bar.cpp
  program_end.cpp
  program_icon.cpp
  tray_icon.cpp
)
