// Small helpers of the shell: typed reads of engine attributes, file-name parts, fixed buffers.
#include "shell.h"
#include "shell_internal.h"

#include "testexec.h"

#include <algorithm>
#include <cstring>

namespace shell {

// Wraps the engine's status-returning attribute reads so that callers get a plain value, with a
// default replacing any nonzero status, and adds small path, buffer and panel helpers.
std::string SeqText(int seqId, int step, int attr) {
    std::string text;
    return TXGetSeqText(seqId, step, attr, text) == 0 ? text : std::string();
}

int SeqInt(int seqId, int step, int attr, int fallback) {
    int value = fallback;
    return TXGetSeqInt(seqId, step, attr, value) == 0 ? value : fallback;
}

short SeqShort(int seqId, int step, int attr, short fallback) {
    short value = fallback;
    return TXGetSeqShort(seqId, step, attr, value) == 0 ? value : fallback;
}

std::string FileNamePart(const std::string &path) {
    // "C:\seq\a.seq" gives "a.seq"; a path ending in a separator gives an empty string.
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void CopyText(char *buffer, size_t size, const std::string &text) {
    if (size == 0)
        return;
    // Size 0 has already returned, as size - 1 would wrap around; with size 32, a 40-character
    // text keeps 31.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int MainPanel() {
    return gPanelHandle[TXGUI_MAIN];
}

} // namespace shell
