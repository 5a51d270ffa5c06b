/*
 * Installs itself as the modal responder for its lifetime and puts the previous one back at the
 * end, so nested objects must be destroyed in reverse order of creation.
 */
#include "fwdisk/scripted_responder.h"

#include <utility>

namespace fwdisk {

ScriptedResponder::ScriptedResponder(Action onUnanswered) : onUnanswered_(std::move(onUnanswered)) {
    // The lambda holds this, so the object must stay at its address.
    previous_ = SetModalResponder([this](const ModalCall &call) { return Respond(call); });
}

ScriptedResponder::~ScriptedResponder() {
    SetModalResponder(std::move(previous_));
}

ScriptedResponder &ScriptedResponder::Answer(int answer, Action action) {
    script_.push_back({answer, std::move(action)});
    return *this;
}

int ScriptedResponder::Respond(const ModalCall &call) {
    calls_.push_back(call);
    if (script_.empty()) {
        if (onUnanswered_)
            onUnanswered_(call);
        return IDCANCEL;
    }
    // Taken off the queue before the action runs, because an action that raises another request
    // re-enters Respond and must find the next step.
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.action)
        step.action(call);
    return step.answer;
}

} // namespace fwdisk
