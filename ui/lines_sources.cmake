# The lines besides the modem: their states in the main window and the "Linjer..." dialog.
target_sources(ringlova_ui PRIVATE
  lines_dialog.cpp
  lines_status.cpp
)
