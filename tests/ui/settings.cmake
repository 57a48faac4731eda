# The settings and on-ring dialogs, the start controls they share, and the colour schemes.
find_package(Qt6 REQUIRED COMPONENTS Test)
ringlova_add_qt_gtest(settings_ui_test
  SOURCES
    settings_fixture.cpp
    settings_dialog_test.cpp
    on_ring_dialog_test.cpp
    dialog_start_controls_test.cpp
    colour_schemes_test.cpp
    modem_chooser_test.cpp
  LIBS ringlova_ui Qt6::Test)
target_compile_definitions(settings_ui_test PRIVATE MODEMSIM="$<TARGET_FILE:ringlova-modemsim>")
add_dependencies(settings_ui_test ringlova-modemsim)
# "Välj modem..." once more on a desktop with a window manager.
add_test(NAME settings_ui_modem_chooser_desktop
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/under_desktop.sh openbox $<TARGET_FILE:settings_ui_test>
    --gtest_filter=ModemChooserTest.*)
set_tests_properties(settings_ui_modem_chooser_desktop PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
