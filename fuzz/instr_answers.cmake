# Answers of the bench instruments and resource texts from the settings, as the drivers parse them.
calstation_add_fuzzer(fuzz_instr_answers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_instr_answers.cpp LIBS calstation_instr)
