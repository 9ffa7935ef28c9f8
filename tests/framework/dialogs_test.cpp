/*
 * Tests the dialog layer: the caption each message kind gets, the default button chosen from a
 * set, and the mapping from buttons to modal results. A single backend slot is swapped with
 * setDialogBackend, which returns the backend it held so tests can put it back. The scripted
 * backend answers queued results in order, then the default button, and records each dialog shown
 * with the cursor at that moment. The terminal backend prints the question and reads an answer
 * line, and without a terminal it answers the default without reading.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <kavel/framework/dialogs.h>
#include "support/scripted_dialogs.h"

using namespace kavel::rtl;
using test_support::TScriptedDialogBackend;

namespace {

using B = TMsgDlgBtn;

TEST(DialogCaption, namesEachKind) {
    EXPECT_EQ(dialogCaption(TMsgDlgType::mtWarning), "Warning");
    EXPECT_EQ(dialogCaption(TMsgDlgType::mtError), "Error");
    EXPECT_EQ(dialogCaption(TMsgDlgType::mtInformation), "Information");
    EXPECT_EQ(dialogCaption(TMsgDlgType::mtConfirmation), "Confirm");
    // A custom dialog gets an empty caption.
    EXPECT_EQ(dialogCaption(TMsgDlgType::mtCustom), "");
}

TEST(DefaultButton, prefersOkThenYesThenRetry) {
    EXPECT_EQ(defaultButton({B::mbCancel, B::mbOK}), B::mbOK);
    EXPECT_EQ(defaultButton({B::mbNo, B::mbYes}), B::mbYes);
    EXPECT_EQ(defaultButton({B::mbAbort, B::mbRetry, B::mbIgnore}), B::mbRetry);
    // With none of OK, Yes or Retry in the set, the one button given is the default.
    EXPECT_EQ(defaultButton({B::mbCancel}), B::mbCancel);
    EXPECT_EQ(modalResult(B::mbAll), mrAll);
    // A button with no modal result of its own maps to mrNone.
    EXPECT_EQ(modalResult(B::mbHelp), mrNone);
}

class ScriptedDialogs : public testing::Test {
protected:
    void SetUp() override {
        // A raw pointer is kept so the test can script the backend after ownership moves into the
        // slot.
        auto scripted = std::make_unique<TScriptedDialogBackend>();
        script_ = scripted.get();
        previous_ = setDialogBackend(std::move(scripted));
    }
    void TearDown() override {
        // Restoring the previous backend and the default cursor keeps this test from affecting
        // later ones.
        setDialogBackend(std::move(previous_));
        Screen().setCursor(crDefault);
    }
    TScriptedDialogBackend* script_ = nullptr;
    std::unique_ptr<TDialogBackend> previous_;
};

TEST_F(ScriptedDialogs, answerInOrderThenWithTheDefaultButton) {
    script_->answer(mrNo);
    script_->answer(mrCancel);
    EXPECT_EQ(MessageDlg("a", TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, 0), mrNo);
    EXPECT_EQ(MessageDlg("b", TMsgDlgType::mtWarning, {B::mbOK, B::mbCancel}, 0), mrCancel);
    // With the queued answers used up, the default button answers: Yes here.
    EXPECT_EQ(MessageDlg("c", TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, 0), mrYes);
    // MB_DEFBUTTON2 marks the second button, No, as the default; MB_DEFBUTTON3 marks Cancel in a
    // Yes/No/Cancel box.
    EXPECT_EQ(MessageBox("d", "Title", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox("e", "Title", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(MessageBox("f", "Title", MB_OK), IDOK);
}

TEST_F(ScriptedDialogs, recordWhatWasShownAndTheCursor) {
    Screen().setCursor(crHourGlass);
    MessageDlg("Careful", TMsgDlgType::mtWarning, {B::mbOK}, 0);
    Screen().setCursor(crDefault);
    MessageBox("Really?", "Confirm", MB_YESNO | MB_ICONQUESTION);
    ASSERT_EQ(script_->shown().size(), 2u);
    const auto& dlg = script_->shown()[0];
    EXPECT_EQ(dlg.text, "Careful");
    EXPECT_EQ(dlg.caption, "Warning");
    EXPECT_EQ(dlg.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(dlg.buttons, TMsgDlgButtons{B::mbOK});
    EXPECT_FALSE(dlg.isMessageBox);
    // The cursor is recorded as it was when the dialog was shown.
    EXPECT_EQ(dlg.cursor, crHourGlass);
    const auto& box = script_->shown()[1];
    EXPECT_EQ(box.caption, "Confirm");
    EXPECT_EQ(box.flags, MB_YESNO | MB_ICONQUESTION);
    // The message-box flags are kept as given and also turned into the matching button set.
    EXPECT_EQ(box.buttons, (TMsgDlgButtons{B::mbYes, B::mbNo}));
    EXPECT_TRUE(box.isMessageBox);
    EXPECT_EQ(box.cursor, crDefault);
}

TEST(DialogBackendSlot, handsBackThePreviousBackend) {
    auto first = std::make_unique<TScriptedDialogBackend>();
    TDialogBackend* firstPtr = first.get();
    auto previous = setDialogBackend(std::move(first));
    EXPECT_EQ(&dialogBackend(), firstPtr);
    // Putting back the previous backend hands back the one installed before it.
    auto back = setDialogBackend(std::move(previous));
    EXPECT_EQ(back.get(), firstPtr);
}

TEST(CursorScope, putsBackTheCursorItFound) {
    Screen().setCursor(5);
    {
        // The scope sets the wait cursor when it is built and puts back the cursor it found when
        // it is destroyed.
        TCursorScope wait(crHourGlass);
        EXPECT_EQ(Screen().Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen().Cursor(), 5);
    Screen().setCursor(crDefault);
}

struct TerminalCase {
    const char* name;
    const char* input;
    int expected;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

// A Yes/No/Cancel question read from a terminal.
const TerminalCase kTerminalAnswers[] = {
    {"full_name", "no\n", mrNo},
    {"any_case", "CANCEL\n", mrCancel},
    {"unique_start", "c\n", mrCancel},
    {"blank_line_is_default", "  \n", mrYes},
    {"end_of_input_is_default", "", mrYes},
    {"asks_again_after_nonsense", "maybe\nn\n", mrNo},
    {"crlf_line", "n\r\n", mrNo},
};

class TerminalDialogs : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalDialogs, readTheAnswerLine) {
    std::istringstream in(GetParam().input);
    std::ostringstream out;
    // The last argument says input comes from a terminal, so the backend reads answers from in.
    auto terminal = makeTerminalDialogBackend(in, out, true);
    EXPECT_EQ(terminal->messageDlg("Save changes?", TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo, B::mbCancel}, 0),
              GetParam().expected);
    // The prompt shows the caption, the text and the buttons joined by " / ".
    EXPECT_NE(out.str().find("Confirm"), std::string::npos);
    EXPECT_NE(out.str().find("Save changes?"), std::string::npos);
    EXPECT_NE(out.str().find("Yes / No / Cancel"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TerminalDialogs, testing::ValuesIn(kTerminalAnswers),
                         [](const testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

TEST(TerminalDialog, ambiguousStartIsAskedAgain) {
    // "a" starts both All and Abort, so it is asked again; "ab" fits only Abort.
    std::istringstream in("a\nab\n");
    std::ostringstream out;
    auto terminal = makeTerminalDialogBackend(in, out, true);
    EXPECT_EQ(terminal->messageDlg("x", TMsgDlgType::mtCustom, {B::mbAll, B::mbAbort}, 0), mrAbort);
}

TEST(TerminalDialog, messageBoxDefaultIsTheFlaggedButton) {
    std::istringstream in("\n");
    std::ostringstream out;
    auto terminal = makeTerminalDialogBackend(in, out, true);
    EXPECT_EQ(terminal->messageBox("Down?", "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    // The default button is shown in brackets, and an empty line picks it.
    EXPECT_NE(out.str().find("[No]"), std::string::npos);
}

TEST(TerminalDialog, withoutATerminalAnswersTheDefaultWithoutReading) {
    std::istringstream in("no\n");
    std::ostringstream out;
    // With no terminal nothing is read: each dialog answers its default at once, Yes for the first
    // and Cancel, the only button, for the second.
    auto terminal = makeTerminalDialogBackend(in, out, false);
    EXPECT_EQ(terminal->messageDlg("Go?", TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, 0), mrYes);
    EXPECT_EQ(terminal->messageDlg("Failed", TMsgDlgType::mtError, {B::mbCancel}, 0), mrCancel);
    std::string unread;
    std::getline(in, unread);
    // The answer line is still unread in the input.
    EXPECT_EQ(unread, "no");
    EXPECT_NE(out.str().find("Failed"), std::string::npos);
}

}  // namespace
