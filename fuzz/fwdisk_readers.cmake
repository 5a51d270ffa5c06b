# The floppy builder's readers of outside input: its settings file and the read-me version.
calstation_add_fuzzer(fuzz_fwdisk_readers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_fwdisk_readers.cpp
          ${PROJECT_SOURCE_DIR}/fwdisk/fw_settings.cpp ${PROJECT_SOURCE_DIR}/fwdisk/readme_version.cpp)
target_include_directories(fuzz_fwdisk_readers PRIVATE ${PROJECT_SOURCE_DIR})
