# INI text as the store reads it from files: line reader, classification, multi-line items.
file(GLOB ini_fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testexec/engine/ini_*.cpp)
calstation_add_fuzzer(fuzz_ini_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ini_reader.cpp ${ini_fuzz_sources}
  LIBS calstation_toolbox calstation_registry calstation_util)
target_include_directories(fuzz_ini_reader PRIVATE ${PROJECT_SOURCE_DIR}/testexec/engine)
