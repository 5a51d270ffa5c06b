// Edit state shared by the database options and their popup (engine-internal).
#pragma once

#include "testexec.h"

#include <memory>

namespace dbedit {

// The edit copy: exists from DBSetupEdit to DBEndEdits.
extern std::unique_ptr<TXDBInfo> gEditCopy;

} // namespace dbedit
