// The message boxes scripted for tests: a dialog backend that answers from a queue and keeps what it showed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <kavel/framework/dialogs.h>

namespace test_support {

using namespace kavel::rtl;

// A backend for tests: answers from a queue of results and records every box it was asked to show.
// With the queue used up it answers the box's default button.
class TScriptedDialogBackend : public TDialogBackend {
public:
    struct Shown {
        std::string text;
        std::string caption;  // the message dialog's caption for its kind, or the message box's caption
        TMsgDlgType type = TMsgDlgType::mtCustom;
        TMsgDlgButtons buttons;
        int flags = 0;          // message box flags; 0 for message dialogs
        bool isMessageBox = false;
        TCursor cursor = crDefault;  // the screen cursor while the box was up
    };
    void answer(int result) { answers_.push_back(result); }
    const std::vector<Shown>& shown() const { return shown_; }

    int messageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int) override {
        shown_.push_back(Shown{text, dialogCaption(type), type, buttons, 0, false, Screen().Cursor()});
        return next(modalResult(defaultButton(buttons)));
    }
    int messageBox(const std::string& text, const std::string& caption, int flags) override {
        shown_.push_back(Shown{text, caption, TMsgDlgType::mtCustom, messageBoxButtons(flags), flags, true,
                               Screen().Cursor()});
        return next(modalResult(messageBoxDefault(flags)));
    }

private:
    int next(int fallback) { return nextAnswer_ < answers_.size() ? answers_[nextAnswer_++] : fallback; }
    std::vector<int> answers_;
    std::size_t nextAnswer_ = 0;
    std::vector<Shown> shown_;
};

}  // namespace test_support
