target_sources(ringlova_ui PRIVATE on_ring_dialog.cpp settings_dialog.cpp colour_schemes.cpp)
