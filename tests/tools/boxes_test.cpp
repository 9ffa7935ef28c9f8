/*
 * Tests the Nwtools message-box helpers against a scripted dialog backend: each test queues
 * answers, calls helpers, then checks the results and what the backend recorded (type, caption,
 * buttons, flags and the cursor while the box was up). SetUp swaps the process-wide backend and
 * raises the hourglass, and TearDown restores both. This lets the tests see the cursor switched
 * for each box and put back afterwards, also when the backend throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <kavel/framework/dialogs.h>
#include "support/scripted_dialogs.h"
#include <kavel/tools/Nwtools.h>

using namespace kavel::rtl;
using test_support::TScriptedDialogBackend;

using namespace Nwtools;

namespace {

// Answers the boxes from a script while the hourglass of a long operation is up.
class MessageBoxes : public testing::Test {
protected:
    // The raw pointer is taken before ownership moves into the global backend; it stays valid
    // until TearDown installs the previous backend and the scripted one is released.
    void SetUp() override {
        auto scripted = std::make_unique<TScriptedDialogBackend>();
        script_ = scripted.get();
        previous_ = setDialogBackend(std::move(scripted));
        Screen().setCursor(crHourGlass);
    }
    void TearDown() override {
        setDialogBackend(std::move(previous_));
        Screen().setCursor(crDefault);
    }
    const TScriptedDialogBackend::Shown& onlyShown() {
        EXPECT_EQ(script_->shown().size(), 1u);
        return script_->shown().back();
    }

    TScriptedDialogBackend* script_ = nullptr;
    std::unique_ptr<TDialogBackend> previous_;
};

// Answers are used in queue order, one per box, so the three calls see Yes, No and Cancel; Cancel
// counts as no.
TEST_F(MessageBoxes, yesNoBoxIsTrueOnlyForYes) {
    script_->answer(mrYes);
    script_->answer(mrNo);
    script_->answer(mrCancel);
    EXPECT_TRUE(yesNoBox("Delete?"));
    EXPECT_FALSE(yesNoBox("Delete?"));
    EXPECT_FALSE(yesNoBox("Delete?"));
    const auto& shown = script_->shown().front();
    EXPECT_EQ(shown.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown.caption, "Confirm");
    EXPECT_EQ(shown.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    EXPECT_FALSE(shown.isMessageBox);
}

// Only one answer is queued: the second box finds the queue empty, so the backend returns the
// modal result of the box's default button, which must read as false.
TEST_F(MessageBoxes, noYesBoxIsAQuestionBoxDefaultingToNo) {
    script_->answer(IDYES);
    EXPECT_TRUE(noYesBox("Down the server?"));
    EXPECT_FALSE(noYesBox("Down the server?"));  // nobody answers: the default button, No
    const auto& shown = script_->shown().front();
    EXPECT_TRUE(shown.isMessageBox);
    EXPECT_EQ(shown.caption, "Confirm");
    EXPECT_EQ(shown.flags, 292);
}

// The results are compared as bare integers, in the order the answers were queued.
TEST_F(MessageBoxes, YNCBoxReturnsTheModalResult) {
    for (int result : {mrYes, mrNo, mrCancel}) script_->answer(result);
    EXPECT_EQ(YNCBox("Save?"), 6);
    EXPECT_EQ(YNCBox("Save?"), 7);
    EXPECT_EQ(YNCBox("Save?"), 2);
    EXPECT_EQ(script_->shown().front().buttons,
              (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(script_->shown().front().caption, "Confirm");
}

TEST_F(MessageBoxes, okBoxInformsAndAlertBoxShowsAnError) {
    okBox("Done");
    alertBox("Failed");
    ASSERT_EQ(script_->shown().size(), 2u);
    EXPECT_EQ(script_->shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(script_->shown()[0].caption, "Information");
    EXPECT_EQ(script_->shown()[0].buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    EXPECT_EQ(script_->shown()[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(script_->shown()[1].caption, "Error");
    EXPECT_EQ(script_->shown()[1].buttons, TMsgDlgButtons{TMsgDlgBtn::mbCancel});
}

// The backend records the screen cursor while each box is up: the helpers must switch from the
// hourglass to the default cursor for the box and bring the hourglass back once it closes.
TEST_F(MessageBoxes, everyBoxBreaksLinesAtSemicolonsAndShowsTheArrow) {
    const std::string text = "Delete user?;This cannot be undone";
    yesNoBox(text);
    noYesBox(text);
    YNCBox(text);
    okBox(text);
    alertBox(text);
    ASSERT_EQ(script_->shown().size(), 5u);
    for (const auto& shown : script_->shown()) {
        EXPECT_EQ(shown.text, "Delete user?\nThis cannot be undone");
        EXPECT_EQ(shown.cursor, crDefault);
    }
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
}

// A backend whose box fails, as a GUI toolkit's might.
class FailingBackend : public TDialogBackend {
public:
    int messageDlg(const std::string&, TMsgDlgType, const TMsgDlgButtons&, int) override {
        throw std::runtime_error("no display");
    }
    int messageBox(const std::string&, const std::string&, int) override { throw std::runtime_error("no display"); }
};

// setDialogBackend hands back the backend it replaces; the scripted one is kept here and
// reinstalled at the end, so TearDown still restores the backend from before the test.
TEST_F(MessageBoxes, cursorIsRestoredWhenTheBoxFails) {
    auto scripted = setDialogBackend(std::make_unique<FailingBackend>());
    EXPECT_THROW(yesNoBox("x"), std::runtime_error);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    EXPECT_THROW(noYesBox("x"), std::runtime_error);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    setDialogBackend(std::move(scripted));
}

}  // namespace
