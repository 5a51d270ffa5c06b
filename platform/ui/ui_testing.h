// Test hooks of the user-interface layer. Include only from tests (uses GoogleTest).
//
// PopupResponder answers the popups of the code under test in the order scripted and
// records the kind, title and text of every popup. A popup with no scripted answer fails
// the running test with its title and text and is answered with Cancel, so a test never
// hangs on a popup. Without any responder, a popup on the offscreen platform ends the
// program with its title and text (a test process cannot answer it).
//
// OperatorScript plays the operator while the code under test waits in RunUserInterface
// or GetUserEvent: each time the wait has nothing left to do, the next scripted action
// runs (usually an injected commit, see ui_hooks.h). A wait with no action left fails the
// test and ends the program rather than hanging.
#pragma once

#include "ui/ui_hooks.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace ui_testing {

class PopupResponder {
  public:
    using Script = std::function<PopupAnswer(const PopupRecord &)>;

    PopupResponder() {
        previous_ = SetPopupHandler([this](const PopupRecord &record) { return Answer(record); });
    }
    ~PopupResponder() {
        SetPopupHandler(std::move(previous_));
        for (size_t i = 0; i < answers_.size(); ++i)
            ADD_FAILURE() << "scripted popup answer " << (records_.size() + i + 1) << " was never asked for";
    }
    PopupResponder(const PopupResponder &) = delete;
    PopupResponder &operator=(const PopupResponder &) = delete;

    // Queue the next answer; a Script sees the popup (and may act on the UI) before answering.
    PopupResponder &Then(PopupAnswer answer) {
        answers_.push_back([answer](const PopupRecord &) { return answer; });
        return *this;
    }
    PopupResponder &Then(Script script) {
        answers_.push_back(std::move(script));
        return *this;
    }
    PopupResponder &Ok() { return Then(PopupAnswer::Ok()); }
    PopupResponder &Yes() { return Then(PopupAnswer::Yes()); }
    PopupResponder &No() { return Then(PopupAnswer::No()); }
    PopupResponder &Cancel() { return Then(PopupAnswer::Cancel()); }
    PopupResponder &Text(std::string text) { return Then(PopupAnswer::Text(std::move(text))); }
    PopupResponder &File(std::string path) { return Then(PopupAnswer::File(std::move(path))); }
    PopupResponder &Button(int number, std::string text = {}) {
        return Then(PopupAnswer::Button(number, std::move(text)));
    }

    const std::vector<PopupRecord> &Records() const { return records_; }
    size_t Count() const { return records_.size(); }
    const PopupRecord &Last() const { return records_.back(); }
    size_t Pending() const { return answers_.size(); }

  private:
    PopupAnswer Answer(const PopupRecord &record) {
        records_.push_back(record);
        if (answers_.empty()) {
            ADD_FAILURE() << "unanswered " << PopupKindName(record.kind) << " popup \"" << record.title
                          << "\": " << record.text;
            return PopupAnswer::Cancel();
        }
        Script next = std::move(answers_.front());
        answers_.pop_front();
        return next(record);
    }

    std::deque<Script> answers_;
    std::vector<PopupRecord> records_;
    PopupHandler previous_;
};

class OperatorScript {
  public:
    using Action = std::function<void()>;

    OperatorScript() {
        previous_ = SetWaitHandler([this](WaitKind kind) { return Next(kind); });
    }
    ~OperatorScript() {
        SetWaitHandler(std::move(previous_));
        if (!actions_.empty())
            ADD_FAILURE() << actions_.size() << " scripted operator action(s) never ran";
    }
    OperatorScript(const OperatorScript &) = delete;
    OperatorScript &operator=(const OperatorScript &) = delete;

    OperatorScript &Then(Action action) {
        actions_.push_back(std::move(action));
        return *this;
    }
    // Common actions; a refused injection fails the test.
    OperatorScript &Commit(int panel, int control) {
        return Then(
            [panel, control] { EXPECT_EQ(CommitControl(panel, control), 0) << "commit " << control; });
    }
    OperatorScript &Choose(int menuBar, int item) {
        return Then([menuBar, item] { EXPECT_EQ(ChooseMenuItem(menuBar, item), 0) << "menu item " << item; });
    }
    // Lets one more idle turn pass without acting (for waits that end by themselves).
    OperatorScript &Idle() {
        return Then([] {});
    }
    size_t Pending() const { return actions_.size(); }

  private:
    bool Next(WaitKind kind) {
        if (actions_.empty()) {
            ADD_FAILURE() << "operator script exhausted: the code waits in " << WaitKindName(kind)
                          << " with no operator action left";
            return false;
        }
        Action next = std::move(actions_.front());
        actions_.pop_front();
        next();
        return true;
    }

    std::deque<Action> actions_;
    WaitHandler previous_;
};

} // namespace ui_testing
