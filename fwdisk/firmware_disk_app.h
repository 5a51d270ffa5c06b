#pragma once
// The floppy builder's application object: it runs the main dialog modally and ends.

#include "fwdisk/dialog_framework.h"

class CFirmwareDiskApp : public CWinApp {
  public:
    // Runs the main dialog; returns false so that the program ends with the dialog.
    bool InitInstance() override;
};
