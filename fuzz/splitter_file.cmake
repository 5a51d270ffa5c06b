# The splitter characterisation file as the splitter step reads it back.
calstation_add_fuzzer(fuzz_splitter_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_splitter_file.cpp ${PROJECT_SOURCE_DIR}/calibration/splitter_file.cpp)
target_include_directories(fuzz_splitter_file PRIVATE ${PROJECT_SOURCE_DIR}/calibration
  ${PROJECT_SOURCE_DIR}/testexec/engine)
