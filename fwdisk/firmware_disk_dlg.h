#pragma once
// The floppy builder's main dialog and its About box.

#include "fwdisk/dialog_framework.h"

#include <QIcon>
#include <string>

class QLabel;
class QPushButton;

// The text of a string resource, empty when there is none.
std::string LoadResourceString(int id);
// The application icon.
QIcon AppIcon();

class CAboutDlg : public CDialog {
  public:
    CAboutDlg();

  protected:
    void BuildControls() override;
};

class CFirmwareDiskDlg : public CDialog {
  public:
    explicit CFirmwareDiskDlg(QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnSysCommand(unsigned nID, long lParam);
    void OnPaint() {}
    QIcon OnQueryDragIcon() const { return m_hIcon; }
    void OnReadme();
    void OnStart();
    void OnCancel() override;

  protected:
    void BuildControls() override;
    void DoDataExchange(bool saveAndValidate) override;

  private:
    bool ReadArchiveSize(const char *name, long long *size);

    QLabel *m_status = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_readme = nullptr;
    std::string m_version;
    std::string m_numFloppies;
    QIcon m_hIcon;
};
