# A test module built as a shared library, bound by name in the binding tests. Its file name has no
# "lib" prefix, so a step naming "<folder>/binding_sample.obj" finds "binding_sample.so" beside it.
add_library(binding_sample MODULE ${CMAKE_CURRENT_SOURCE_DIR}/modules/binding_sample.cpp)
set_target_properties(binding_sample PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
                                                            ${CMAKE_CURRENT_BINARY_DIR}/modules)
target_include_directories(binding_sample PRIVATE ${PROJECT_SOURCE_DIR}/testexec/engine)
add_dependencies(engine_test binding_sample)
target_compile_definitions(engine_test PRIVATE BINDING_SAMPLE_DIR="${CMAKE_CURRENT_BINARY_DIR}/modules")
