# The small building blocks the windows are made of: the notification role for
# assistive tools, lamp, panel bar, timer,
# tray icon, message and notice boxes, the error handler, the program icon, the
# application's minimise and restore, the log list, plain text for what comes from outside, the design's
# fonts and layout.
target_sources(ringlova_ui PRIVATE
  parts/accessible_notice.cpp
  parts/application.cpp
  parts/autostart.cpp
  parts/contrast.cpp
  parts/desktop_notifier.cpp
  parts/error_handler.cpp
  parts/escape_closes.cpp
  parts/lamp.cpp
  parts/log_list.cpp
  parts/message_box.cpp
  parts/notice_box.cpp
  parts/panel_bar.cpp
  parts/plain_text.cpp
  parts/program_icon.cpp
  parts/status_corner.cpp
  parts/tray_icon.cpp
  parts/tray_watch.cpp
  parts/tray_state.cpp
  parts/ttimer.cpp
)
