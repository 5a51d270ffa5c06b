# CalStationLegacy: the older build of the station, switched by its build profile.
if(TARGET calstation_shell)
  add_executable(CalStationLegacy ${CMAKE_CURRENT_LIST_DIR}/calstation_legacy_main.cpp)
  target_link_libraries(CalStationLegacy PRIVATE calstation_shell calstation_calibration)
  add_dependencies(CalStationLegacy calstation_panel_files)
endif()
