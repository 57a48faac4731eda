# Main window, About, exit confirmation, the network and desktop dialogs and the end of the program.
target_sources(ringlova_ui PRIVATE
  about_window.cpp
  block_actions.cpp
  call_list_block.cpp
  desktop_dialog.cpp
  exit_confirmation.cpp
  main_window.cpp
  main_window_layout.cpp
  modem_advice.cpp
  network_dialog.cpp
  network_indicator.cpp
  program_end.cpp
)
