// Where the station's windows open, in tests: panel positions through the user-interface layer.
#pragma once

#include "ui/userint.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// How far apart the centres of two panels' windows are, in pixels (the larger of the two
// directions).
inline int CentreDistance(int panel, int other) {
    auto centre = [](int p, int attrPos, int attrSize) {
        int pos = 0, size = 0;
        GetPanelAttribute(p, attrPos, &pos);
        GetPanelAttribute(p, attrSize, &size);
        return pos + size / 2;
    };
    return std::max(std::abs(centre(panel, ATTR_TOP, ATTR_HEIGHT) - centre(other, ATTR_TOP, ATTR_HEIGHT)),
                    std::abs(centre(panel, ATTR_LEFT, ATTR_WIDTH) - centre(other, ATTR_LEFT, ATTR_WIDTH)));
}

// Window frames and the main window's menu bar put centres this far apart at most.
inline constexpr int kCentredWithin = 30;

} // namespace testsupport
