/*
 * Cuts the hand-off bytes to the limit, then trims trailing blanks.
 */
#include "hand_off_path.h"

namespace shell {

std::string HandOffPath(std::string_view bytes) {
    std::string path(bytes.substr(0, kHandOffMaxBytes));
    // For all-blank text npos + 1 is 0, leaving an empty path.
    path.erase(path.find_last_not_of(" \t\r\n") + 1);
    return path;
}

} // namespace shell
