// The panel and menu callbacks of the sequence editor, bound by name from its panel file.
#pragma once

#include <string>

// Control callbacks share this parameter list, which EdSeqCtrlCallback below repeats, so changing
// one signature means changing the type too. They receive every kind of event and must filter for
// the ones they handle, as SeqEdCallback does with EVENT_COMMIT.
int SeqEdCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SeqListCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Panel callbacks have no control parameter. For a key press eventData1 carries the key code, and
// a result of 1 marks the key as handled.
int EditorPanelCallback(int panel, int event, void *callbackData, int eventData1, int eventData2);
int TestAttrCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int TestAttrPanelCallback(int panel, int event, void *callbackData, int eventData1, int eventData2);
int GotoCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int LimitCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int RunOptionCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ReportCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int AdvancedAttrCallback(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
int TestPrePostCallback(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int SeqPrePostCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DescrCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int TestDescrCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Returns 1 for every event on the list of new paths, which only displays; its selection follows
// the list of old paths.
int EdPathsCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DatabaseEntryCallback(int panel, int control, int event, void *callbackData, int eventData1,
                          int eventData2);
int PreCondEdCallback(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int AddCondListCallback(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int AddConditionCallback(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
// Menu callbacks return nothing and get the chosen item in menuItem, so one function serves the
// whole menu by switching on it.
void EdSeqMenuCallback(int menuBar, int menuItem, void *callbackData, int panel);
void EdSeqAboutItemCallback(int menuBar, int menuItem, void *callbackData, int panel);

// The control callback registered under a name, or null (for moving the focus with its events).
using EdSeqCtrlCallback = int (*)(int, int, int, void *, int, int);
// Panel and menu callbacks don't fit this pointer type. Callers must test for null before calling,
// as CallFocusEvent does.
EdSeqCtrlCallback EdSeqFindCtrlCallback(const std::string &name);
