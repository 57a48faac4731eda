target_sources(ringlova_ui PRIVATE
  error_handler.cpp
  log_list.cpp
  log_viewer.cpp
  message_box.cpp
  popup.cpp
  ttimer.cpp
)
