target_sources(ringlova_ui PRIVATE)
