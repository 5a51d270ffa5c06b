/*
 * Maps integer ids to Qt widgets and gives dialogs a fixed start-up order. CWinApp::Run makes sure
 * a QApplication exists before InitInstance creates windows. DoModal goes through Create, where
 * the derived class registers its controls and then fills them, before the event loop or an
 * installed responder supplies the result.
 */
#include "fwdisk/dialog_framework.h"

#include "fwdisk/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <memory>

int CWinApp::Run(int argc, char **argv) {
    // Stays empty when a QApplication already exists; otherwise it owns the new one until Run
    // returns, through both InitInstance and exec.
    std::unique_ptr<QApplication> app;
    if (QApplication::instance() == nullptr)
        app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(kAppName);
    if (!InitInstance())
        return 0;
    return QApplication::exec();
}

CDialog::CDialog(int templateId, const char *title, int widthUnits, int heightUnits, QWidget *parent)
    : QDialog(parent), templateId_(templateId) {
    setWindowTitle(QString::fromUtf8(title));
    resize(DialogUnitsX(widthUnits), DialogUnitsY(heightUnits));
}

void CDialog::Create() {
    if (created_)
        return;
    // Set before the virtual calls, so a nested Create from OnInitDialog returns at once instead
    // of building the controls twice.
    created_ = true;
    BuildControls();
    OnInitDialog();
}

int CDialog::DoModal() {
    Create();
    if (fwdisk::HasModalResponder())
        return fwdisk::AnswerModal(
            {fwdisk::ModalCall::Kind::Dialog, windowTitle().toStdString(), std::string(), fwdisk::MB_OK});
    return exec();
}

QWidget *CDialog::GetDlgItem(int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void CDialog::SetDlgItemText(int id, const std::string &text) {
    // An unknown id gives null, and dynamic_cast of null is null as well, so the text is then
    // dropped silently.
    QWidget *control = GetDlgItem(id);
    if (auto *label = dynamic_cast<QLabel *>(control))
        label->setText(QString::fromStdString(text));
    else if (auto *button = dynamic_cast<QAbstractButton *>(control))
        button->setText(QString::fromStdString(text));
}

std::string CDialog::GetDlgItemText(int id) const {
    QWidget *control = GetDlgItem(id);
    if (auto *label = dynamic_cast<QLabel *>(control))
        return label->text().toStdString();
    if (auto *button = dynamic_cast<QAbstractButton *>(control))
        return button->text().toStdString();
    return {};
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (QWidget *control = GetDlgItem(id))
        control->setEnabled(enable);
}

bool CDialog::IsDlgItemEnabled(int id) const {
    QWidget *control = GetDlgItem(id);
    return control != nullptr && control->isEnabled();
}

bool CDialog::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

int CDialog::MessageBox(const std::string &text, const std::string &caption, unsigned type) {
    return fwdisk::MessageBox(this, text, caption, type);
}

void CDialog::AddControl(int id, QWidget *control) {
    // A repeated id replaces the earlier entry; the map never deletes a widget.
    controls_[id] = control;
}

// Dialog units of the usual dialog font: a quarter of the average character width across,
// an eighth of the character height down.
int DialogUnitsX(int units) {
    // Multiplying before dividing loses only the last fraction: 235 units give 705 / 2 = 352
    // pixels.
    return units * 3 / 2;
}
int DialogUnitsY(int units) {
    return units * 13 / 8;
}
