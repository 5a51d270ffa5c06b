// Stand-ins for the report-buffer and viewer managers until they are written. Remove this file then.
#include "shell.h"

extern "C" int RT_OpenRptManager(void) {
    return 0;
}
extern "C" int RT_CloseRptManager(void) {
    return 0;
}
extern "C" int VIEW_OpenViewManager(void) {
    return 0;
}
extern "C" int VIEW_CloseViewManager(void) {
    return 0;
}
