target_sources(ringlova_ui PRIVATE
  on_ring_dialog.cpp
  settings_dialog.cpp
  modem_chooser.cpp
  dialog_start_controls.cpp
  colour_schemes.cpp
)
