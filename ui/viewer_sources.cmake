# The pop-up and the log viewer.
target_sources(ringlova_ui PRIVATE
  log_viewer.cpp
  popup.cpp
  popup_block.cpp
)
