# Bench instruments: their drivers, the down-converter, popups, waits, settings and the engine's records.
target_link_libraries(calstation_calibration PUBLIC calstation_instr calstation_instrlib calstation_engine
  calstation_ui calstation_util calstation_settings)
