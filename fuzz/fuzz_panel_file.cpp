// Reads arbitrary bytes as a panel resource file: the reader either accepts it, with
// every number it hands on checked, or refuses it with a message naming the file.
#include "ui/ui_internal.h"

#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ui_internal::ResourceFile file;
    std::string text(reinterpret_cast<const char *>(data), size);
    int rc = ui_internal::ParseResourceText("fuzz.uir", text, &file);
    if (rc < 0) {
        if (UILLastErrorDetail().rfind("fuzz.uir", 0) != 0)
            std::abort();
        return 0;
    }
    std::set<int> panels;
    for (const ui_internal::PanelSpec &p : file.panels) {
        if (p.id <= 0 || p.width <= 0 || p.height <= 0 || !panels.insert(p.id).second)
            std::abort();
        std::set<int> controls;
        for (const ui_internal::ControlSpec &c : p.controls)
            if (c.id <= 0 || c.width < 0 || c.height < 0 || !controls.insert(c.id).second)
                std::abort();
    }
    return 0;
}
