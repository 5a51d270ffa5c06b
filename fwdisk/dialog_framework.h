#pragma once
// A small dialog-application framework on Qt Widgets: an application object that runs
// one modal dialog, and dialogs whose controls are addressed by integer ids.

#include <QDialog>
#include <map>
#include <string>

class QWidget;

// The program's name: the default caption of a dialog's message boxes.
inline constexpr const char *kAppName = "FirmwareDisk";

// Control ids shared by every dialog.
inline constexpr int IDOK_BUTTON = 1;
inline constexpr int IDCANCEL_BUTTON = 2;

class CWinApp {
  public:
    virtual ~CWinApp() = default;
    // Sets the program up; returning false ends the program (after a modal main dialog).
    virtual bool InitInstance() = 0;
    // Creates the Qt application when there is none, runs InitInstance and returns the
    // program's exit code.
    int Run(int argc, char **argv);

  protected:
    QWidget *m_pMainWnd = nullptr;
};

class CDialog : public QDialog {
  public:
    CDialog(int templateId, const char *title, int widthUnits, int heightUnits, QWidget *parent = nullptr);
    ~CDialog() override = default;

    int TemplateId() const { return templateId_; }

    // Builds the controls and runs OnInitDialog once; DoModal does this itself.
    void Create();
    // Runs the dialog modally and returns the value given to EndDialog. While a test
    // responder is installed the dialog is created and initialised, then the responder
    // answers in place of the operator.
    int DoModal();
    void EndDialog(int result) { done(result); }

    QWidget *GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string &text);
    std::string GetDlgItemText(int id) const;
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;

    // Copies member values to the controls (false) or back (true).
    bool UpdateData(bool saveAndValidate = true);
    // A modal message box owned by this dialog; the caption defaults to the program's name.
    int MessageBox(const std::string &text, const std::string &caption = kAppName, unsigned type = 0);

    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK_BUTTON); }
    virtual void OnCancel() { EndDialog(IDCANCEL_BUTTON); }

  protected:
    // Adds the dialog's controls (registering each with AddControl).
    virtual void BuildControls() {}
    virtual void DoDataExchange(bool /*saveAndValidate*/) {}
    void AddControl(int id, QWidget *control);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

  private:
    int templateId_;
    bool created_ = false;
    std::map<int, QWidget *> controls_;
};

// Pixels of dialog units, for a dialog's size.
int DialogUnitsX(int units);
int DialogUnitsY(int units);
