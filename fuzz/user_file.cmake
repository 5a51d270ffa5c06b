# The user file "user.dat" as the login and the user editor read it.
calstation_add_fuzzer(fuzz_user_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_user_file.cpp ${PROJECT_SOURCE_DIR}/testexec/shell/user_file.cpp
  LIBS calstation_settings)
target_include_directories(fuzz_user_file PRIVATE ${PROJECT_SOURCE_DIR}/testexec/shell
  ${PROJECT_BINARY_DIR}/testexec/shell)
