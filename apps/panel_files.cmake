# The station's panel files beside the programs: the shell and the engine look for them in the
# program's folder unless a station setting names another folder.
if(TARGET calstation_panel_files)
  return()
endif()
file(GLOB calstation_uir_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/uir/*.uir)
calstation_copy_beside_programs(calstation_panel_files "Copying the panel files beside the programs"
  ${calstation_uir_files})
