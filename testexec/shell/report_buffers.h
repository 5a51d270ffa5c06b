/* The shell's report output: the report-buffer manager (RT_), which keeps one open report file per
 * distinct file name and lets sequences naming the same file share it, and the writers that turn a
 * run's header, begin and end marks, step results and stop reasons into the test report text.
 *
 * Report files are written as text with the station's line end: each "\n" of a written text
 * becomes CR LF in the file. */
#ifndef SHELL_REPORT_BUFFERS_H
#define SHELL_REPORT_BUFFERS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the RT_ operations (0 is success). */
enum {
    RT_ERR_NO_BUFFER = -2,     /* no buffer with this id */
    RT_ERR_BAD_ARGUMENT = -3,  /* no or empty file name, a length below -1, no buffer at a position */
    RT_ERR_NOT_OPEN = -4,      /* the manager is not open */
    RT_ERR_FILE_CLOSED = -5,   /* flush of a buffer whose file is not open */
    RT_ERR_OPEN_FILE = -6,     /* the report file or its stream buffer cannot be set up */
    RT_ERR_FLUSH = -7,         /* flushing the file failed */
    RT_ERR_CLOSE = -8,         /* closing the file failed */
    RT_ERR_WRITE = -9,         /* writing the file failed */
    RT_ERR_OUT_OF_MEMORY = -12 /* out of memory */
};

/* Smallest stream buffer of a report file; smaller requests get this size. */
#define RT_MIN_BUFFER_SIZE 500
/* Size of the file-name buffer RT_GetRptBufferInfo fills (a path of up to 259 characters). */
#define RT_FILE_NAME_SIZE 260

/* ReportOption: what the report file (gReportFileOpt) and the message box (gReportScreenOpt) get. */
typedef enum ReportOption {
    REPORT_ALL = 0,         /* every step result */
    REPORT_PASSED_ONLY = 1, /* passed steps only */
    REPORT_FAILED_ONLY = 2, /* failed steps only */
    REPORT_NONE = 3         /* nothing; the file also loses headers, marks and stop reasons */
} ReportOption;

extern int gReportFileOpt;
extern int gReportScreenOpt;

/* ---- report-buffer manager ---- */
int RT_OpenRptManager(void);
int RT_CloseRptManager(void);
/* Id of the buffer of fileName (a new one, or the existing one with one more reference); the
 * append mode (TX_REPORT_OVERWRITE / TX_REPORT_APPEND), flag and buffer size count only for a new
 * buffer. No file is opened here. openCount, when given, gets the buffer's reference count. */
int RT_OpenRptBuffer(const char *fileName, int appendMode, int flag, int bufferSize, int *openCount);
/* Drops one reference; at 0 the file is closed and the buffer removed. */
int RT_CloseRptBuffer(int id, int *remaining);
/* id -1: every buffer. */
int RT_FlushRptBuffer(int id);
int RT_CloseFileForRptBuffer(int id);
/* Appends length bytes of text (-1: up to the terminating zero), opening the file when needed. */
int RT_WriteToRptBuffer(int id, const char *text, int length);
/* The error number (errno) of the first write, flush, open or close of the buffer's file that
 * failed since the last call (0 when none), and forgets it; a negative code for a bad id. A run
 * asks after its writes, so that a report that cannot be written is known at once. */
int RT_TakeRptBufferFailure(int id);
int RT_GetRptBufId(const char *fileName);
int RT_GetNumRptBufIds(void);
/* n from 1 (the newest buffer) to the count. */
int RT_GetNthRptBufId(int n);
/* Each output may be null; fileName holds RT_FILE_NAME_SIZE bytes. */
int RT_GetRptBufferInfo(int id, char *fileName, int *appendFlag, int *flag, int *bufferSize, FILE **file,
                        int *openCount);

/* ---- report writers: 1 when everything was written, 0 when a write failed ---- */
/* kind: 0 test report, 1 test-instrument report, 2 subsequence. */
int WriteSeqHeader(int seqId, int bufId, short kind, const char *serial);
/* which: 0 begin, otherwise end. */
int WriteSeqExecutionMsg(int seqId, int bufId, int which);
int WriteStopReason(int bufId, int aborted, int failed);
/* stepIndex is 0-based; the last argument is not used. */
int WriteTestResult(int seqId, int bufId, int stepIndex, int resultId, int unused);
int WriteRptHeader(int seqId, int bufId);
int WritePrePostOutBuffer(int seqId, int bufId, int resultId);
void ChangeReportScreenOption(int option);
void ChangeReportFileOption(int option);

#ifdef __cplusplus
}

#include <string>

/* The label padded to 4 characters, then the text with 4 blanks after each "\n". */
std::string IndentLines(const std::string &label, const std::string &text);
#endif

#endif
