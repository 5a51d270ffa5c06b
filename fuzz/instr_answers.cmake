# Answers of the bench instruments and resource texts from the settings, as the drivers parse them.
calstation_add_fuzzer(fuzz_instr_answers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_instr_answers.cpp LIBS calstation_instr)
# Answers framed into lines as the sessions read them, and the identity check.
calstation_add_fuzzer(fuzz_scpi_lines
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_scpi_lines.cpp LIBS calstation_instr)
