# Replies of the instrument under calibration, as its link's data callback parses them.
calstation_add_fuzzer(fuzz_uut_reply
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_uut_reply.cpp ${PROJECT_SOURCE_DIR}/calibration/uut_reply_parser.cpp)
target_include_directories(fuzz_uut_reply PRIVATE ${PROJECT_SOURCE_DIR}/calibration)
