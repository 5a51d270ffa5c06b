# Panel resource files as the user-interface layer reads them.
calstation_add_fuzzer(fuzz_panel_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_panel_file.cpp LIBS calstation_ui)
