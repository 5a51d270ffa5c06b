// The shell's settings as read back at log-in: arbitrary bytes as the user's registry store
// (or, by the first byte, as an INI file) read into a settings object, its report options
// read, and its "FILE MenuList" section made into the File menu's recent-file list, stored
// back and read again. The list never holds more than its maximum nor a label longer than 32
// characters, the same entries come back, and every item's copy of its path is released.
#include "menu_list.h"
#include "testexec.h"

#include "registry/registry.h"
#include "ui/userint.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char *kKey = "Software\\Station\\Shell";
constexpr const char *kSection = "FILE MenuList";
constexpr const char *kPrefix = "Filename";
constexpr int kMaxItems = 5;

int gMenuBar = 0;
int gMenu = 0;

int FreeItemData(int, int, int event, void *itemData) {
    if (event == TX_MLEVENT_DELETE)
        TX_Free(itemData);
    return 0;
}

const std::string &Home() {
    static const std::string home = [] {
        char pattern[] = "/tmp/fuzz_tx_settings.XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        setenv("CALSTATION_HOME", made, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static char name[] = "fuzz_tx_settings";
        static char *argv[] = {name, nullptr};
        static int argc = 1;
        if (InitUserInterface(argc, argv) != 0)
            std::abort();
        // The toolkit ends before the layer's own statics go at exit.
        std::atexit(CloseUserInterface);
        gMenuBar = NewMenuBar(0);
        gMenu = NewMenu(gMenuBar, "File", -1);
        if (gMenuBar <= 0 || gMenu <= 0)
            std::abort();
        return std::string(made);
    }();
    return home;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The recent-file list made from the object's section; its item count.
int FillList(IniText settings, int useData, int numbered, int *list) {
    *list = TX_CreateMenuList(gMenuBar, gMenu, 0, kMaxItems, FreeItemData);
    if (*list <= 0)
        std::abort();
    TX_SetMenuListAttribute(*list, 0, TX_MLATTR_NUMBERED, numbered);
    TX_SetMenuListAttribute(*list, 0, TX_MLATTR_ALLOW_DUPLICATES, 0);
    TX_GetFileListFromIniFile(*list, settings, kSection, kPrefix, useData);
    const int items = TX_GetNumMenuListItems(*list);
    if (items < 0 || items > kMaxItems)
        std::abort();
    for (int i = 1; i <= items; ++i) {
        int length = -1;
        char label[TX_MENU_LIST_LABEL_LEN + 1];
        if (TX_GetMenuListAttribute(*list, i, TX_MLATTR_ITEM_LABEL_LEN, &length) != 0 || length < 0 ||
            length > TX_MENU_LIST_LABEL_LEN ||
            TX_GetMenuListAttribute(*list, i, TX_MLATTR_ITEM_LABEL, label) != 0)
            std::abort();
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const std::string &home = Home();
    const bool fromRegistry = (data[0] & 1) == 0;
    const int useData = (data[0] >> 1) & 1;
    const int numbered = (data[0] >> 2) & 1;
    IniText settings = Ini_New(0);
    if (fromRegistry) {
        WriteFile(registry::RegistryFile().string(), data + 1, size - 1);
        TX_ReadRegistryInfo(settings, kKey);
    } else {
        const std::string path = home + "/settings.ini";
        WriteFile(path, data + 1, size - 1);
        Ini_ReadFromFile(settings, path.c_str());
    }
    // The report options, as the log-in reads them.
    int useViewer = 1;
    char *program = nullptr;
    Ini_GetInt(settings, "Report Options", "Use Internal Viewer", &useViewer);
    Ini_GetPointerToString(settings, "Report Options", "External Viewer Program", &program);

    int list = 0;
    const int items = FillList(settings, useData, numbered, &list);
    IniText stored = Ini_New(0);
    if (TX_PutFileListInIniFile(list, stored, kSection, kPrefix, useData) != 1)
        std::abort();
    TX_DeleteMenuList(list);
    // Entries were stored once each, so all of them come back (the list may drop none).
    if (FillList(stored, useData, numbered, &list) != items)
        std::abort();
    TX_DeleteMenuList(list);
    Ini_Dispose(stored);
    Ini_Dispose(settings);
    // The menu items removed go with the toolkit's deferred deletes, which need an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
