/* The documentation command: a plain-text description of a sequence (its description, report
 * settings, database options, sequence-level functions and every step) in a file the operator
 * chooses. */
#ifndef SHELL_SEQUENCE_DOC_H
#define SHELL_SEQUENCE_DOC_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the document was written or the operator cancelled the file dialog; otherwise a code it
 * has already shown in a "Report Module" popup: -36 the file cannot be opened, -21 a write
 * failed, -1 the preconditions of a step cannot be read. */
int GenDocumentation(int seqId);

#ifdef __cplusplus
}
#endif

#endif
