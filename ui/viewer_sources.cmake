target_sources(ringlova_ui PRIVATE log_viewer.cpp popup.cpp)
