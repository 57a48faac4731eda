# Timer, error handler and message boxes; the pop-up and the log viewer; plain
# text for what comes from outside.
find_package(Qt6 REQUIRED COMPONENTS Test)
ringlova_add_qt_gtest(ui_viewer_test
  SOURCES ttimer_test.cpp error_handler_test.cpp popup_test.cpp log_viewer_test.cpp log_viewer_search_test.cpp
    plain_text_test.cpp
  LIBS ringlova_ui Qt6::Test)
