/*
 * Routes the framework's message dialogs and application message boxes through one process-wide
 * backend, installed with setDialogBackend or created on first use as a terminal backend.
 * MessageDlg and MessageBox only forward to that backend. The terminal backend reduces either call
 * to a caption, a text, a list of buttons and a default, asks on its output stream and maps the
 * chosen button through modalResult. For message boxes, the flag bits give the button set and the
 * default.
 */
#include <kavel/framework/dialogs.h>

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string_view>

namespace kavel::rtl {

namespace {

// A single slot for the whole process. It stays empty until setDialogBackend or dialogBackend
// fills it.
std::unique_ptr<TDialogBackend>& backendSlot() {
    static std::unique_ptr<TDialogBackend> backend;
    return backend;
}

// Names are shown in the prompt and matched against answers. A value outside the enumeration gets
// an empty name.
const char* buttonName(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbYes: return "Yes";
        case TMsgDlgBtn::mbNo: return "No";
        case TMsgDlgBtn::mbOK: return "OK";
        case TMsgDlgBtn::mbCancel: return "Cancel";
        case TMsgDlgBtn::mbAbort: return "Abort";
        case TMsgDlgBtn::mbRetry: return "Retry";
        case TMsgDlgBtn::mbIgnore: return "Ignore";
        case TMsgDlgBtn::mbAll: return "All";
        case TMsgDlgBtn::mbHelp: return "Help";
    }
    return "";
}

bool contains(const TMsgDlgButtons& buttons, TMsgDlgBtn button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares ASCII letters case-insensitively. An empty prefix would match, but ask never passes
// one.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i])) return false;
    return true;
}

// Writes each box as an optional bracketed caption, the text, and a prompt listing the buttons
// with the default in brackets. It reads one answer line only when interactive.
class TerminalBackend : public TDialogBackend {
public:
    TerminalBackend(std::istream& in, std::ostream& out, bool interactive)
        : in_(in), out_(out), interactive_(interactive) {}

    int messageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int) override {
        TMsgDlgButtons choices;
        // Help opens help; it never closes the box, so it is no answer.
        for (TMsgDlgBtn b : buttons)
            if (b != TMsgDlgBtn::mbHelp && !contains(choices, b)) choices.push_back(b);
        // A list holding only Help, or an empty one, still needs an answer, so the box offers OK.
        if (choices.empty()) choices.push_back(TMsgDlgBtn::mbOK);
        // The default is chosen from the buttons as passed. If that is Help, which is not offered,
        // the first choice takes its place: {Help} alone gives choices {OK} with default OK.
        TMsgDlgBtn fallback = defaultButton(buttons);
        if (!contains(choices, fallback)) fallback = choices.front();
        return modalResult(ask(dialogCaption(type), text, choices, fallback));
    }

    // modalResult's values equal the IDOK to IDNO identifiers, so Yes gives 6 either way.
    int messageBox(const std::string& text, const std::string& caption, int flags) override {
        return modalResult(ask(caption, text, messageBoxButtons(flags), messageBoxDefault(flags)));
    }

private:
    TMsgDlgBtn ask(const std::string& caption, const std::string& text, const TMsgDlgButtons& choices,
                   TMsgDlgBtn fallback) {
        if (!caption.empty()) out_ << "[" << caption << "]\n";
        out_ << text << "\n";
        std::string prompt;
        for (TMsgDlgBtn b : choices) {
            if (!prompt.empty()) prompt += " / ";
            prompt += buttonName(b);
        }
        prompt += " [";
        prompt += buttonName(fallback);
        prompt += "]: ";
        // Without a terminal, the prompt is echoed with the default's name after it, and the
        // default is returned without reading.
        if (!interactive_) {
            out_ << prompt << buttonName(fallback) << "\n" << std::flush;
            return fallback;
        }
        for (;;) {
            out_ << prompt << std::flush;
            std::string line;
            // At end of input, the prompt line is ended and the default answers. Otherwise the
            // loop would prompt forever.
            if (!std::getline(in_, line)) {
                out_ << "\n" << std::flush;
                return fallback;
            }
            const auto first = line.find_first_not_of(" \t\r");
            // A blank or whitespace-only line picks the default.
            if (first == std::string::npos) return fallback;
            // Spaces, tabs and carriage returns are trimmed at both ends, so a line ending in CR
            // still matches.
            const std::string answer = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
            int matches = 0;
            TMsgDlgBtn chosen = fallback;
            for (TMsgDlgBtn b : choices) {
                const std::string_view name = buttonName(b);
                // A full name in any case wins at once, even if it also starts another name.
                if (answer.size() == name.size() && startsWithNoCase(name, answer)) return b;
                if (startsWithNoCase(name, answer)) {
                    ++matches;
                    chosen = b;
                }
            }
            // A unique prefix answers: with Yes / No / Cancel, "c" matches only Cancel. No match,
            // or several matches, reprompts with the names but without the default.
            if (matches == 1) return chosen;
            out_ << "Please answer one of: " << prompt.substr(0, prompt.find(" [")) << "\n";
        }
    }

    std::istream& in_;
    std::ostream& out_;
    bool interactive_;
};

}  // namespace

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

// The previous backend is returned. It is null if none was installed and none was needed yet.
std::unique_ptr<TDialogBackend> setDialogBackend(std::unique_ptr<TDialogBackend> backend) {
    std::swap(backendSlot(), backend);
    return backend;
}

TDialogBackend& dialogBackend() {
    auto& slot = backendSlot();
    if (!slot) slot = makeTerminalDialogBackend();
    return *slot;
}

int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext) {
    return dialogBackend().messageDlg(text, type, buttons, helpContext);
}

int MessageBox(const std::string& text, const std::string& caption, int flags) {
    return dialogBackend().messageBox(text, caption, flags);
}

// mtCustom and unknown values get an empty caption, which ask then leaves out.
std::string dialogCaption(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return "Warning";
        case TMsgDlgType::mtError: return "Error";
        case TMsgDlgType::mtInformation: return "Information";
        case TMsgDlgType::mtConfirmation: return "Confirm";
        case TMsgDlgType::mtCustom: return "";
    }
    return "";
}

// {No, Retry, Yes} gives Yes, since Yes is tried before Retry. {No, Cancel} gives No.
TMsgDlgBtn defaultButton(const TMsgDlgButtons& buttons) {
    for (TMsgDlgBtn preferred : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry})
        if (contains(buttons, preferred)) return preferred;
    return buttons.empty() ? TMsgDlgBtn::mbOK : buttons.front();
}

int modalResult(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbYes: return mrYes;
        case TMsgDlgBtn::mbNo: return mrNo;
        case TMsgDlgBtn::mbOK: return mrOk;
        case TMsgDlgBtn::mbCancel: return mrCancel;
        case TMsgDlgBtn::mbAbort: return mrAbort;
        case TMsgDlgBtn::mbRetry: return mrRetry;
        case TMsgDlgBtn::mbIgnore: return mrIgnore;
        case TMsgDlgBtn::mbAll: return mrAll;
        case TMsgDlgBtn::mbHelp: return mrNone;
    }
    return mrNone;
}

std::unique_ptr<TDialogBackend> makeTerminalDialogBackend() {
    // Answers are read only when standard input is a terminal.
    return makeTerminalDialogBackend(std::cin, std::cerr, ::isatty(STDIN_FILENO) == 1);
}

std::unique_ptr<TDialogBackend> makeTerminalDialogBackend(std::istream& in, std::ostream& out, bool interactive) {
    return std::make_unique<TerminalBackend>(in, out, interactive);
}

// Only the low four bits select the set. Icon and default-button bits are ignored, and unknown
// values give OK alone.
TMsgDlgButtons messageBoxButtons(int flags) {
    using B = TMsgDlgBtn;
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {B::mbOK, B::mbCancel};
        case MB_ABORTRETRYIGNORE: return {B::mbAbort, B::mbRetry, B::mbIgnore};
        case MB_YESNOCANCEL: return {B::mbYes, B::mbNo, B::mbCancel};
        case MB_YESNO: return {B::mbYes, B::mbNo};
        case MB_RETRYCANCEL: return {B::mbRetry, B::mbCancel};
        default: return {B::mbOK};
    }
}

// Bits 8 to 11 count the default from zero: MB_YESNOCANCEL | MB_DEFBUTTON3 gives index 2, Cancel.
// An index past the set falls back to the first button.
TMsgDlgBtn messageBoxDefault(int flags) {
    const TMsgDlgButtons buttons = messageBoxButtons(flags);
    const auto index = static_cast<std::size_t>((flags >> 8) & 0xF);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

}  // namespace kavel::rtl
