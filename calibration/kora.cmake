# Calibration procedures of module "KORA Calibration": the shell's globals and dialogs, the
# bench drivers, the engine's records and the file formats of the calibration tables.
target_link_libraries(calstation_calibration PUBLIC calstation_shell calstation_instr calstation_engine
  calstation_ui calstation_util calstation_settings)
