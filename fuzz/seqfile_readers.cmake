# Sequence files as read from disk: the text form and the older binary form.
calstation_add_fuzzer(fuzz_seqfile_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_seqfile_text.cpp LIBS calstation_engine)
calstation_add_fuzzer(fuzz_seqfile_legacy
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_seqfile_legacy.cpp LIBS calstation_engine)
