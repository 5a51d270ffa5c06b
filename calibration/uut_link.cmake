# The link to the instrument under calibration: TCP support, popups, settings, waits.
target_link_libraries(calstation_calibration PUBLIC calstation_tcp calstation_ui calstation_util calstation_settings)
