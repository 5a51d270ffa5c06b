# The station's three calibration sequences beside the programs: the calibration submenu opens
# them by name from the current folder, which is the program's folder once an operator logged in.
file(GLOB calstation_sequence_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sequences/*.squ)
calstation_copy_beside_programs(calstation_sequence_files "Copying the calibration sequences beside the programs"
  ${calstation_sequence_files})
