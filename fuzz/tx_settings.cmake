# The shell's settings read back from the registry, and the recent-file list made from them.
calstation_add_fuzzer(fuzz_tx_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tx_settings.cpp LIBS calstation_engine)
target_include_directories(fuzz_tx_settings PRIVATE ${PROJECT_SOURCE_DIR}/testexec/engine)
