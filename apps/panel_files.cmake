# The station's panel files beside the programs: the shell and the engine look for them in the
# program's folder unless a station setting names another folder.
if(TARGET calstation_panel_files)
  return()
endif()
file(GLOB calstation_uir_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/uir/*.uir)
add_custom_target(calstation_panel_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${calstation_uir_files} ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS ${calstation_uir_files}
  COMMENT "Copying the panel files beside the programs")
