target_sources(ringlova_ui PRIVATE
  add_entry_dialog.cpp
  change_entry_dialog.cpp
  entry_dialog.cpp
  namebase_controls.cpp
  block_rules_dialog.cpp
  namebase_extras.cpp
  namebase_marks.cpp
  namebase_window.cpp
)
