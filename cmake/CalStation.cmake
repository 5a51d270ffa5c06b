# Shared helpers for the folders' CMakeLists.txt.

# calstation_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# One GoogleTest executable, registered with CTest. Every test gets a time-out (120 s unless
# given) and runs the real Qt widgets on the offscreen platform.
function(calstation_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} calstation_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 300
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The folders of the source and build trees are compiled into the test support
  # library: a discovered test takes only one environment variable reliably.
endfunction()

# calstation_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
function(calstation_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY CALSTATION_FUZZERS ${name})
endfunction()

# calstation_copy_beside_programs(<target> <comment> <files...>)
# A target that keeps copies of the files in the programs' folder; a copy is made again only
# when its file changed, so a build of an up-to-date tree has nothing to do.
function(calstation_copy_beside_programs target comment)
  set(copies)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    list(APPEND copies ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endforeach()
  add_custom_command(OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${ARGN} ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${ARGN}
    COMMENT "${comment}")
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
