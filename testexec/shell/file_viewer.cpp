// The VIEW_ manager: one record per viewed file, newest first, with where its text is shown and
// the file size at the last display.
#include "file_viewer.h"
#include "report_buffers.h"
#include "shell.h"

#include "testexec.h"
#include "toolbox/toolbox.h"
#include "ui/userint.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kReadBufferSize = 2000;
constexpr const char *kTooLargeNotice =
    "<The file is too large to display, displaying bottom portion of file only>\n...\n\n";
constexpr const char *kNoLongerExists = "<File no longer exists>";

// One viewed file. The id, not the address, goes into the callback data, because records move
// inside the vector whenever a view is added or removed; a ViewBuffer pointer must not be kept
// across either.
struct ViewBuffer {
    int id = 0;
    int bufferSize = kReadBufferSize;
    std::string openMode = "r";
    int callerPanel = 0; // 1: the text box is the caller's
    int panel = 0;
    int textBox = 0;
    // Panel size minus text box size, measured once when an own panel is set up, so that resizing
    // keeps the border. Both stay 0 for a caller's panel.
    int widthMargin = 0;
    int heightMargin = 0;
    int autoRefresh = 0;
    std::string fileName;
    // -1 means no size is known; it differs from every real size, so the next refresh reads the
    // file.
    long lastSize = -1;
};

// Without a value the manager is closed, which differs from being open with no views: the VIEW_
// operations then answer VIEW_ERR_NOT_OPEN.
std::optional<std::vector<ViewBuffer>> gViews;

const CallbackEntry kViewerCallbacks[] = {
    {"VIEW_PanelCallback", VIEW_PanelCallback},
    {"VIEW_ControlCallback", VIEW_ControlCallback},
};

// Every failure passes through here.
int ViewError(int code) {
    return code;
}

ViewBuffer *FindView(int id) {
    for (ViewBuffer &v : *gViews)
        if (v.id == id)
            return &v;
    return nullptr;
}

// Starts at the count plus one and skips ids in use: with views 1 and 3 left it tries 3, then
// returns 4. Ids begin at 1, which leaves 0 free for "no view", and the id of a closed view can be
// given out again.
int NextId() {
    int id = static_cast<int>(gViews->size()) + 1;
    while (FindView(id))
        ++id;
    return id;
}

// The pointer only carries a number and is never dereferenced; going through intptr_t matches the
// pointer's width. AsCallbackData is the reverse.
int IdOf(void *callbackData) {
    return static_cast<int>(reinterpret_cast<intptr_t>(callbackData));
}

void *AsCallbackData(int id) {
    return reinterpret_cast<void *>(static_cast<intptr_t>(id));
}

// Size of the file, or -1 when it does not exist.
long FileSize(const std::string &path) {
    long size = -1;
    return FileExists(path.c_str(), &size) ? size : -1;
}

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

// Reads from byte offset to the end as text: CR LF line ends arrive as single "\n".
int ReadTail(const ViewBuffer &v, long offset, std::string &text) {
    // Binary mode keeps offsets in bytes, in step with the size the offset was computed from. The
    // unique_ptr closes the file on every return below.
    std::unique_ptr<FILE, FileCloser> file(std::fopen(v.fileName.c_str(), "rb"));
    if (!file)
        return ViewError(VIEW_ERR_OPEN_FILE);
    // setvbuf has to come before any other operation on the stream, so it stands ahead of the
    // seek.
    if (std::setvbuf(file.get(), nullptr, _IOFBF, static_cast<size_t>(v.bufferSize)) != 0)
        return ViewError(VIEW_ERR_OPEN_FILE);
    if (offset > 0 && std::fseek(file.get(), offset, SEEK_SET) != 0)
        return ViewError(VIEW_ERR_OUT_OF_MEMORY);
    try {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            text.append(chunk, n);
        if (std::ferror(file.get()))
            return ViewError(VIEW_ERR_OUT_OF_MEMORY);
        std::string out;
        out.reserve(text.size());
        // Works on the whole text rather than on each chunk, so a CR LF pair split between two
        // chunks is still recognised. A CR not followed by LF stays: "a\r\nb\rc" becomes
        // "a\nb\rc".
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                out += text[i];
        text.swap(out);
    } catch (const std::bad_alloc &) {
        return ViewError(VIEW_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

// The number carried here is a panel handle, not a view id as in the panel callbacks.
void DiscardPanelLater(void *callbackData) {
    VIEW_DiscardPanel(IdOf(callbackData));
}

// Frees a view; its own panel goes once the current event has been handled.
void DropView(std::vector<ViewBuffer>::iterator it) {
    // The close may come from a callback of this very panel, so the panel must outlive that
    // callback. A caller's panel is left to the caller.
    if (!it->callerPanel && it->panel > 0)
        PostDeferredCall(DiscardPanelLater, AsCallbackData(it->panel));
    // The record goes at once, and pointers and iterators into gViews are invalid from here on.
    gViews->erase(it);
}

// Loads the viewer's own panel: the handle, or a negative code.
int LoadViewerPanel() {
    const int panel = LoadPanel(0, VIEW_UIR_NAME.c_str(), TXVIEW_PANEL);
    if (panel <= 0)
        return ViewError(VIEW_ERR_LOAD_PANEL);
    CenterPanelOverMainWindow(panel);
    return panel;
}

// Fills the record's fields that come from its own panel.
void SetUpOwnPanel(ViewBuffer &v) {
    GetCtrlVal(v.panel, TXVIEW_PANEL_AUTOREFRESH, &v.autoRefresh);
    // v.id must already be set, since the callbacks find the view through it.
    SetPanelAttribute(v.panel, ATTR_CALLBACK_DATA, AsCallbackData(v.id));
    for (int control : {TXVIEW_PANEL_TEXT, TXVIEW_PANEL_CLOSE, TXVIEW_PANEL_PRINT, TXVIEW_PANEL_REFRESH,
                        TXVIEW_PANEL_AUTOREFRESH})
        SetCtrlAttribute(v.panel, control, ATTR_CALLBACK_DATA, AsCallbackData(v.id));
    int panelWidth = 0, panelHeight = 0, boxWidth = 0, boxHeight = 0;
    GetPanelAttribute(v.panel, ATTR_WIDTH, &panelWidth);
    GetPanelAttribute(v.panel, ATTR_HEIGHT, &panelHeight);
    GetCtrlAttribute(v.panel, v.textBox, ATTR_WIDTH, &boxWidth);
    GetCtrlAttribute(v.panel, v.textBox, ATTR_HEIGHT, &boxHeight);
    // A panel 600 wide with a box of 560 gives a margin of 40; resized to 500, the box becomes
    // 460.
    v.widthMargin = panelWidth - boxWidth;
    v.heightMargin = panelHeight - boxHeight;
    SetPanelAttribute(v.panel, ATTR_TITLE, ("File Viewer: " + v.fileName).c_str());
}

// Prints the top-level sequence's report file and tells the operator how it went.
void PrintReport() {
    // The file comes from the top-level sequence, not from the view whose button was pressed.
    std::string report;
    TXGetSeqText(gTopLevelSeqId, -1, TX_SEQ_ATTR_REPORT_FILE, report);
    RT_CloseFileForRptBuffer(-1); // everything written so far is on disk
    SetReportPrintAttributes();
    // A sequence without a report path skips the printing and is reported as a problem.
    const bool printed = !report.empty() && PrintTextFile(report.c_str(), nullptr) == 0;
    MessagePopup("Message to User",
                 printed ? "Printing is successful." : "Problem with printing.\nPlease investigate it.");
}

} // namespace

// To be called before printing, as the attributes apply to the print calls that follow.
extern "C" void SetReportPrintAttributes(void) {
    SetPrintAttributeEx(ATTR_PRINT_FONT_NAME, "NISystemMetaFont");
    SetPrintAttributeEx(ATTR_PRINT_TAB_INTERVAL, 15);
    SetPrintAttributeEx(ATTR_PRINT_WRAP_LINES, 1);
}

extern "C" int VIEW_CloseViewBuffer(int id) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    if (id == -1) {
        // Takes the first view each time, because every erase shifts the rest forward. No view can
        // have id -1, as ids start at 1.
        while (!gViews->empty())
            DropView(gViews->begin());
        return 0;
    }
    const auto it =
        std::find_if(gViews->begin(), gViews->end(), [id](const ViewBuffer &v) { return v.id == id; });
    if (it == gViews->end())
        return ViewError(VIEW_ERR_NO_VIEW);
    DropView(it);
    return 0;
}

extern "C" int VIEW_CloseViewManager(void) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    // The views go first so that their own panels are queued for discarding; resetting gViews
    // alone would lose the handles.
    const int status = VIEW_CloseViewBuffer(-1);
    gViews.reset();
    return status;
}

extern "C" int VIEW_OpenViewManager(void) {
    // Opening an open manager closes its views and starts with an empty list.
    if (gViews)
        VIEW_CloseViewManager();
    try {
        gViews.emplace();
    } catch (const std::bad_alloc &) {
        return ViewError(VIEW_ERR_OUT_OF_MEMORY);
    }
    RegisterCallbacks(kViewerCallbacks, static_cast<int>(std::size(kViewerCallbacks)));
    return 0;
}

// Compares the file's size with the last one shown, reads the file or its tail, and replaces the
// whole text of the box. A vanished file is not an error: the box says so and the result is 0.
extern "C" int VIEW_RefreshViewBuffer(int id, int force) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    ViewBuffer *v = FindView(id);
    if (!v)
        return ViewError(VIEW_ERR_NO_VIEW);
    const long size = FileSize(v->fileName);
    if (size < 0) {
        ResetTextBox(v->panel, v->textBox, kNoLongerExists);
        v->lastSize = -1; // a file that comes back is read again
        return 0;
    }
    // Only the size is compared, so a file rewritten at the same length is picked up only with
    // force.
    if (!force && size == v->lastSize)
        return 0;
    // Measured before the read, so bytes appended meanwhile make the next size differ and bring
    // another refresh.
    v->lastSize = size;
    const bool tooLarge = size >= VIEW_MAX_BYTES;
    std::string text;
    // A file of 40000 bytes is read from offset 40000 - 32767 = 7233; a shorter one than the limit
    // from 0.
    if (const int rc = ReadTail(*v, tooLarge ? size - VIEW_MAX_BYTES : 0, text))
        return rc;
    if (tooLarge)
        text.insert(0, kTooLargeNotice);
    if (ResetTextBox(v->panel, v->textBox, text.c_str()) < 0)
        return ViewError(VIEW_ERR_DISPLAY);
    SetActiveCtrl(v->panel, v->textBox);
    return 0;
}

// Finds or creates the view, fills it by a forced refresh and displays its panel. If filling or
// displaying fails, a view created by this call is taken out again, so the caller is never left
// with a half-opened one.
extern "C" int VIEW_OpenViewBuffer(const char *fileName, const int *panel, const int *textBox) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    if (!fileName || !*fileName)
        return ViewError(VIEW_ERR_BAD_ARGUMENT);
    // Names are compared as text, so another spelling of the same path gets a view of its own. For
    // a view already there, panel and textBox are ignored.
    int id = VIEW_GetViewBufId(fileName);
    bool created = false;
    if (id == 0) {
        const bool callerPanel = panel && *panel != 0;
        if (callerPanel && (!textBox || *textBox == 0))
            return ViewError(VIEW_ERR_BAD_ARGUMENT);
        ViewBuffer v;
        v.callerPanel = callerPanel ? 1 : 0;
        v.panel = callerPanel ? *panel : LoadViewerPanel();
        // A failed load arrives here as a negative code in place of the handle, and is passed on.
        if (v.panel < 0)
            return v.panel;
        v.textBox = callerPanel ? *textBox : TXVIEW_PANEL_TEXT;
        v.lastSize = FileSize(fileName);
        // Nothing has been added to the list yet, so only a panel loaded above has to be undone.
        if (v.lastSize < 0) {
            if (!callerPanel)
                DiscardPanel(v.panel);
            return ViewError(VIEW_ERR_NO_FILE);
        }
        try {
            v.fileName = fileName;
            // Id and file name come before SetUpOwnPanel, which puts the id into the callback data
            // and the name into the title.
            v.id = NextId();
            if (!callerPanel)
                SetUpOwnPanel(v);
            // Inserting at the front keeps the newest view first, the order VIEW_GetNthViewBufId
            // relies on.
            gViews->insert(gViews->begin(), std::move(v));
        } catch (const std::bad_alloc &) {
            if (!callerPanel)
                DiscardPanel(v.panel);
            return ViewError(VIEW_ERR_OUT_OF_MEMORY);
        }
        id = gViews->front().id;
        created = true;
    }
    RT_CloseFileForRptBuffer(-1);
    // Forced, because a new record already holds the current size and an unforced refresh would
    // leave its box empty.
    int status = VIEW_RefreshViewBuffer(id, 1);
    ViewBuffer *view = FindView(id);
    if (status == 0) {
        SetCtrlAttribute(view->panel, view->textBox, ATTR_NO_EDIT_TEXT, 1);
        SetActiveCtrl(view->panel, view->textBox);
        if (DisplayPanel(view->panel) < 0)
            status = ViewError(VIEW_ERR_DISPLAY);
    }
    if (status == 0)
        return id;
    // The panel handle is copied before the erase, after which view no longer points to this
    // record.
    if (created) {
        // A new view goes again, with a panel it loaded; an existing view keeps its panel.
        const int ownPanel = view->callerPanel ? 0 : view->panel;
        gViews->erase(gViews->begin() + (view - gViews->data()));
        if (ownPanel > 0)
            DiscardPanel(ownPanel);
    }
    return status;
}

// Returns 0 when no view has exactly this name; negative values are errors, so callers must tell
// the two apart.
extern "C" int VIEW_GetViewBufId(const char *fileName) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    if (!fileName)
        return ViewError(VIEW_ERR_BAD_ARGUMENT);
    for (const ViewBuffer &v : *gViews)
        if (v.fileName == fileName)
            return v.id;
    return 0;
}

extern "C" int VIEW_GetNumViewBufIds(void) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    return static_cast<int>(gViews->size());
}

// Positions shift whenever a view is opened or closed, so only the id returned is fit for keeping.
extern "C" int VIEW_GetNthViewBufId(int n) {
    if (!gViews)
        return ViewError(VIEW_ERR_NOT_OPEN);
    if (n < 1 || n > static_cast<int>(gViews->size()))
        return ViewError(VIEW_ERR_BAD_ARGUMENT);
    return (*gViews)[static_cast<size_t>(n - 1)].id;
}

extern "C" void VIEW_DiscardPanel(int panel) {
    DiscardPanel(panel);
}

extern "C" int VIEW_PanelCallback(int panel, int event, void *callbackData, int, int) {
    if (!gViews)
        return 0;
    ViewBuffer *v = FindView(IdOf(callbackData));
    // Ids can be reused while an old panel still awaits its discard; comparing the panel keeps its
    // late events away from the new view.
    if (!v || v->panel != panel)
        return 0;
    switch (event) {
    case EVENT_GOT_FOCUS:
        if (v->autoRefresh) {
            RT_CloseFileForRptBuffer(-1);
            // Unforced: gaining the focus re-reads the file only when its size has changed.
            VIEW_RefreshViewBuffer(v->id, 0);
        }
        break;
    case EVENT_CLOSE:
        // Frees the record, so v must not be used afterwards.
        VIEW_CloseViewBuffer(v->id);
        break;
    case EVENT_PANEL_SIZE: {
        int width = 0, height = 0;
        GetPanelAttribute(panel, ATTR_WIDTH, &width);
        GetPanelAttribute(panel, ATTR_HEIGHT, &height);
        // The lower bound of 1 keeps the box size positive when the panel is made smaller than its
        // margins.
        SetCtrlAttribute(panel, v->textBox, ATTR_WIDTH, std::max(width - v->widthMargin, 1));
        SetCtrlAttribute(panel, v->textBox, ATTR_HEIGHT, std::max(height - v->heightMargin, 1));
        break;
    }
    default:
        break;
    }
    return 0;
}

namespace {

// Ctrl+Home and Ctrl+End in the text box go to the start and the end of the text: the read-only
// text box does that for Home and End, so the keys are handed on without Ctrl.
void JumpKeys(int key, int keyEvent) {
    if (key == (VAL_MENUKEY_MODIFIER | VAL_HOME_VKEY))
        SetKeyPressEventKey(keyEvent, VAL_HOME_VKEY);
    else if (key == (VAL_MENUKEY_MODIFIER | VAL_END_VKEY))
        SetKeyPressEventKey(keyEvent, VAL_END_VKEY);
}

} // namespace

extern "C" int VIEW_ControlCallback(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2) {
    // Key presses are dealt with before the commit test below, which would drop them.
    if (gViews && event == EVENT_KEYPRESS && control == TXVIEW_PANEL_TEXT)
        JumpKeys(eventData1, eventData2);
    if (!gViews || event != EVENT_COMMIT)
        return 0;
    ViewBuffer *v = FindView(IdOf(callbackData));
    if (!v || v->panel != panel)
        return 0;
    switch (control) {
    case TXVIEW_PANEL_CLOSE:
        VIEW_CloseViewBuffer(v->id);
        break;
    case TXVIEW_PANEL_PRINT:
        PrintReport();
        break;
    case TXVIEW_PANEL_REFRESH:
        // Report output still held open is closed first, so that the refresh sees it in the file.
        RT_CloseFileForRptBuffer(-1);
        VIEW_RefreshViewBuffer(v->id, 1);
        break;
    case TXVIEW_PANEL_AUTOREFRESH:
        // The state goes straight into the record, where the next focus event reads it.
        GetCtrlVal(panel, control, &v->autoRefresh);
        SetActiveCtrl(panel, v->textBox);
        break;
    default:
        break;
    }
    return 0;
}
