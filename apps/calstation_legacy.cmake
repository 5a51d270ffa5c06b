# CalStationLegacy: the older build of the station, switched by its build profile.
if(TARGET calstation_shell)
  add_executable(CalStationLegacy ${CMAKE_CURRENT_LIST_DIR}/calstation_legacy_main.cpp)
  target_link_libraries(CalStationLegacy PRIVATE calstation_shell calstation_calibration calstation_specdb)
  # Run-time test modules call the database functions and read their globals by name.
  set_target_properties(CalStationLegacy PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(CalStationLegacy calstation_panel_files)
endif()
