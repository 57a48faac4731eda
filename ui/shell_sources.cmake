# Main window, About, exit confirmation, the network and desktop dialogs and the end of the program.
target_sources(ringlova_ui PRIVATE
  about_window.cpp
  desktop_dialog.cpp
  exit_confirmation.cpp
  main_window.cpp
  main_window_layout.cpp
  network_dialog.cpp
  program_end.cpp
)
