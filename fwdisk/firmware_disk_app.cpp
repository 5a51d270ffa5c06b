/*
 * Points m_pMainWnd at a stack dialog only while it runs.
 */
#include "fwdisk/firmware_disk_app.h"

#include "fwdisk/firmware_disk_dlg.h"

bool CFirmwareDiskApp::InitInstance() {
    CFirmwareDiskDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
