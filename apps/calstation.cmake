# CalStation: the calibration station (engine, shell, calibration procedures).
if(TARGET calstation_shell)
  include(${CMAKE_CURRENT_LIST_DIR}/panel_files.cmake OPTIONAL)
  add_executable(CalStation ${CMAKE_CURRENT_LIST_DIR}/calstation_main.cpp)
  target_link_libraries(CalStation PRIVATE calstation_shell calstation_calibration)
  add_dependencies(CalStation calstation_panel_files)
endif()
