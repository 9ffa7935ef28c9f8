// The screen cursor and the modal message boxes, shown through an exchangeable backend.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kavel::rtl {

// ---- screen cursor
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crHourGlass = -11;

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void setCursor(TCursor cursor) { cursor_ = cursor; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void setPixelsPerInch(int value) { pixelsPerInch_ = value; }

private:
    TCursor cursor_ = crDefault;
    int pixelsPerInch_ = 96;
};
TScreen& Screen();

// Shows a cursor for the life of the object and puts back the one it found: the hourglass over a long
// operation, the arrow over a box shown during one.
class TCursorScope {
public:
    explicit TCursorScope(TCursor cursor) : saved_(Screen().Cursor()) { Screen().setCursor(cursor); }
    ~TCursorScope() { Screen().setCursor(saved_); }
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    TCursor saved_;
};

// ---- message dialogs
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;

// Application.MessageBox flags.
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_OKCANCEL = 0x0001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr int MB_YESNOCANCEL = 0x0003;
inline constexpr int MB_YESNO = 0x0004;
inline constexpr int MB_RETRYCANCEL = 0x0005;
inline constexpr int MB_ICONHAND = 0x0010;
inline constexpr int MB_ICONQUESTION = 0x0020;
inline constexpr int MB_ICONEXCLAMATION = 0x0030;
inline constexpr int MB_ICONINFORMATION = 0x0040;
inline constexpr int MB_DEFBUTTON2 = 0x0100;
inline constexpr int MB_DEFBUTTON3 = 0x0200;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// What shows the boxes: a terminal, a GUI toolkit, or a script in tests.
class TDialogBackend {
public:
    virtual ~TDialogBackend() = default;
    // The framework's message dialog; returns the modal result of the button chosen.
    virtual int messageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                           int helpContext) = 0;
    // The application message box; returns the ID of the button chosen.
    virtual int messageBox(const std::string& text, const std::string& caption, int flags) = 0;
};

// Installs a backend (the previous one is returned); the terminal backend is in place until then.
std::unique_ptr<TDialogBackend> setDialogBackend(std::unique_ptr<TDialogBackend> backend);
TDialogBackend& dialogBackend();

int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext);
int MessageBox(const std::string& text, const std::string& caption, int flags);  // Application.MessageBox
// The caption the framework gives a message dialog of a kind ("Confirm", "Information", "Error", …).
std::string dialogCaption(TMsgDlgType type);

// The button a box answers with when nobody chooses: OK, else Yes, else Retry, else the first button.
TMsgDlgBtn defaultButton(const TMsgDlgButtons& buttons);
// The modal result of a button.
int modalResult(TMsgDlgBtn button);
// The buttons of an application message box of these flags, in the order its default-button number counts
// them, and the one it answers with when nobody chooses.
TMsgDlgButtons messageBoxButtons(int flags);
TMsgDlgBtn messageBoxDefault(int flags);

// Shows the boxes on the terminal and reads the answer: a line per box, matched against the buttons' names
// (a unique start of a name will do). An empty line, the end of input or a standard input that is not a
// terminal gives the default button. Boxes go to the standard error stream, so results stay on the output.
std::unique_ptr<TDialogBackend> makeTerminalDialogBackend();
// The same over given streams; reads answers only when interactive.
std::unique_ptr<TDialogBackend> makeTerminalDialogBackend(std::istream& in, std::ostream& out, bool interactive);

}  // namespace kavel::rtl
