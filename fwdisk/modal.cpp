/*
 * Shows message boxes, or passes them to an installed responder so that the dialogs can run
 * without an operator. A single responder, shared by the whole process, decides which: MessageBox
 * tests for it first and builds a Qt box only when there is none. Setting an empty responder
 * brings the boxes back.
 */
#include "fwdisk/modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <utility>

namespace fwdisk {

namespace {
ModalResponder &Responder() {
    // Created on first use, so it is ready even for a call made during static initialization.
    static ModalResponder responder;
    return responder;
}
} // namespace

ModalResponder SetModalResponder(ModalResponder responder) {
    return std::exchange(Responder(), responder);
}

bool HasModalResponder() {
    return static_cast<bool>(Responder());
}

int AnswerModal(const ModalCall &call) {
    return Responder() ? Responder()(call) : IDCANCEL;
}

int MessageBox(QWidget *owner, const std::string &text, const std::string &caption, unsigned type) {
    if (HasModalResponder())
        return AnswerModal({ModalCall::Kind::Message, caption, text, type});
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon(type == MB_OKCANCEL ? QMessageBox::Question : QMessageBox::Information);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    if (type == MB_OKCANCEL)
        box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    else
        box.setEscapeButton(ok);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok ? IDOK : IDCANCEL;
}

void PumpMessages() {
    // Handling one event can post others, such as a repaint, hence several rounds; the fixed count
    // keeps the loop bounded.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace fwdisk
