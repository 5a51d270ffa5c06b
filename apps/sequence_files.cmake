# The station's three calibration sequences beside the programs: the calibration submenu opens
# them by name from the current folder, which is the program's folder once an operator logged in.
file(GLOB calstation_sequence_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sequences/*.squ)
add_custom_target(calstation_sequence_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${calstation_sequence_files} ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS ${calstation_sequence_files}
  COMMENT "Copying the calibration sequences beside the programs")
