# The number files of the calibration procedures: one value per line (leveler and path tables),
# the sensor files' numbers line and date line.
calstation_add_fuzzer(fuzz_array_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_array_files.cpp ${PROJECT_SOURCE_DIR}/calibration/station_files.cpp
  LIBS calstation_util calstation_settings)
target_include_directories(fuzz_array_files PRIVATE ${PROJECT_SOURCE_DIR}/calibration)
