# The registry store file and the station settings file, as read from disk.
calstation_add_fuzzer(fuzz_registry_store
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_registry_store.cpp LIBS calstation_registry)
calstation_add_fuzzer(fuzz_settings_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_file.cpp LIBS calstation_settings)
