# The link to the instrument under calibration: reads cut as the data callback gets them,
# the prompts counted, the lines assembled and the serial number taken from a reply.
calstation_add_fuzzer(fuzz_uut_link
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_uut_link.cpp ${PROJECT_SOURCE_DIR}/calibration/uut_reply_parser.cpp
          ${PROJECT_SOURCE_DIR}/calibration/uut_line_assembler.cpp)
target_include_directories(fuzz_uut_link PRIVATE ${PROJECT_SOURCE_DIR}/calibration)
