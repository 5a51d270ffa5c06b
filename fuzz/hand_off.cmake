# The hand-off file an outside launcher leaves for the shell.
calstation_add_fuzzer(fuzz_hand_off
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hand_off.cpp ${PROJECT_SOURCE_DIR}/testexec/shell/hand_off_path.cpp)
target_include_directories(fuzz_hand_off PRIVATE ${PROJECT_SOURCE_DIR}/testexec/shell)
