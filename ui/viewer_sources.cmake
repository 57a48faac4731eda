# The pop-up, the log viewer and its statistics window (Qt Charts).
target_sources(ringlova_ui PRIVATE
  log_viewer.cpp
  popup.cpp
  popup_block.cpp
  statistics_window.cpp
)
target_link_libraries(ringlova_ui PUBLIC Qt6::Charts)
