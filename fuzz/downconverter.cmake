# The down-converter's status nibbles as its driver reads them from the parallel port.
calstation_add_fuzzer(fuzz_downconverter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_downconverter.cpp LIBS calstation_instrlib)
