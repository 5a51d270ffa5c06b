/* The file viewer: shows a text file (in practice a test report) in a window of its own or in a
 * text box the caller supplies, one view per file name, refreshed by hand or whenever its window
 * gets the focus, showing only the end of a large file. Views are kept by the VIEW_ manager. */
#ifndef SHELL_FILE_VIEWER_H
#define SHELL_FILE_VIEWER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the VIEW_ operations (0 is success). */
enum {
    VIEW_ERR_NO_VIEW = -2,        /* no view with this id */
    VIEW_ERR_BAD_ARGUMENT = -3,   /* no file name, a caller panel without text box, no view at a position */
    VIEW_ERR_NOT_OPEN = -4,       /* the manager is not open */
    VIEW_ERR_OPEN_FILE = -6,      /* the file or its stream buffer cannot be set up */
    VIEW_ERR_LOAD_PANEL = -10,    /* the viewer panel cannot be loaded */
    VIEW_ERR_DISPLAY = -11,       /* the text cannot be shown or the panel cannot be displayed */
    VIEW_ERR_OUT_OF_MEMORY = -12, /* out of memory or a failed read */
    VIEW_ERR_NO_FILE = -13        /* the file does not exist (opening a view) */
};

/* Files of this many bytes or more show only their last VIEW_MAX_BYTES bytes, after a notice. */
#define VIEW_MAX_BYTES 32767

/* The viewer panel TXVIEW_PANEL of "txrtvwu.uir" (VIEW_UIR_NAME) and its controls. */
#define TXVIEW_PANEL 1
#define TXVIEW_PANEL_TEXT 2
#define TXVIEW_PANEL_CLOSE 3
#define TXVIEW_PANEL_PRINT 4
#define TXVIEW_PANEL_REFRESH 5
#define TXVIEW_PANEL_AUTOREFRESH 6

int VIEW_OpenViewManager(void);
int VIEW_CloseViewManager(void);
/* Id of the view of fileName, created when needed, filled and shown. With a caller panel (a
 * pointer to a nonzero handle) the text goes into the caller's text box, which must be given;
 * otherwise the view loads its own panel. */
int VIEW_OpenViewBuffer(const char *fileName, const int *panel, const int *textBox);
/* Re-reads the file when forced or when its size changed. */
int VIEW_RefreshViewBuffer(int id, int force);
/* id -1: every view. An own panel is discarded once the current event has been handled. */
int VIEW_CloseViewBuffer(int id);
int VIEW_GetViewBufId(const char *fileName);
int VIEW_GetNumViewBufIds(void);
/* n from 1 (the newest view) to the count. */
int VIEW_GetNthViewBufId(int n);
void VIEW_DiscardPanel(int panel);
/* The print settings of report printing (the viewer's print button and the print dialog). */
void SetReportPrintAttributes(void);
int VIEW_PanelCallback(int panel, int event, void *callbackData, int eventData1, int eventData2);
int VIEW_ControlCallback(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);

#ifdef __cplusplus
}
#endif

#endif
