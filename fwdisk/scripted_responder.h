#pragma once
// Test hook: answers the floppy builder's message boxes and modal dialogs in order from a
// script, records every request, and never waits for an operator. A request that finds
// the script empty is answered Cancel and handed to the unanswered handler (a test makes
// that a failure, with the title and text of the box).

#include "fwdisk/modal.h"

#include <deque>
#include <functional>
#include <vector>

namespace fwdisk {

class ScriptedResponder {
  public:
    using Action = std::function<void(const ModalCall &)>;

    explicit ScriptedResponder(Action onUnanswered);
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    // Queues the answer to the next request; the action runs first (it may change files,
    // queue events or answer further requests).
    ScriptedResponder &Answer(int answer, Action action = {});

    const std::vector<ModalCall> &Calls() const { return calls_; }
    size_t Pending() const { return script_.size(); }

  private:
    int Respond(const ModalCall &call);

    struct Step {
        int answer;
        Action action;
    };
    std::deque<Step> script_;
    std::vector<ModalCall> calls_;
    Action onUnanswered_;
    ModalResponder previous_;
};

} // namespace fwdisk
