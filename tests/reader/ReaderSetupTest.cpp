// The reader settings dialog model: what it shows, and what OK and Cancel
// hand to the caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OperatorUi.h"
#include "ui/ReaderSetup.h"
#include "work/CardWork.h"

namespace {

// A front end that records each reader dialog it is shown and answers with
// the scripted choice and button.
class ScriptedDialogs final : public platform::UiFrontEnd {
public:
    // MessageBox always answers OK and SmDialog always cancels, so only the reader dialog's script
    // affects these tests.
    int MessageBox(TolvarMessageKind, const std::string&) override { return TOLVAR_ANSWER_OK; }
    int SmDialog(TolvarSmDialog&) override { return TOLVAR_ANSWER_CANCEL; }
    // The dialog is recorded before the scripted choice is written into it, so shown holds what
    // ReaderSetup offered and not what was answered.
    int ReaderDialog(TolvarReaderDialog& dialog) override
    {
        shown.push_back(dialog);
        dialog.modelIndex = modelIndex;
        dialog.portId = portId;
        return button;
    }

    // One entry per ReaderDialog call, in call order.
    std::vector<TolvarReaderDialog> shown;
    // -1 means no list entry is chosen; a portId of 0 means no port button is checked.
    int modelIndex = -1;
    int portId = 0;
    int button = TOLVAR_ANSWER_OK;
};

class ReaderSetupTest : public testing::Test {
protected:
    // OperatorUi takes ownership while the fixture keeps a raw pointer, which stays valid until
    // the destructor removes the front end.
    ReaderSetupTest()
    {
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        platform::OperatorUi::SetFrontEnd(std::move(owned));
    }
    // Clearing the front end keeps it from outliving the test and reaching the headless test
    // below, which expects no operator.
    ~ReaderSetupTest() override { platform::OperatorUi::SetFrontEnd(nullptr); }

    CardWork work;
    ScriptedDialogs* dialogs;
};

TEST_F(ReaderSetupTest, ShowsTheFourModelsInOrderEveryTimeItOpens)
{
    ReaderSetup setup(&work);
    ASSERT_TRUE(setup.DoModal());
    ASSERT_TRUE(setup.DoModal());
    ASSERT_EQ(dialogs->shown.size(), 2u);
    for (const TolvarReaderDialog& shown : dialogs->shown) {
        EXPECT_STREQ(shown.title, "IC卡设置");
        const char* expected[] = {"明华M&W", "握奇CRW-III", "卡来通CRET", "德生TECSUN"};
        for (int i = 0; i < TOLVAR_READER_MODELS; ++i)
            EXPECT_STREQ(shown.modelTexts[i], expected[i]);
        // Each button id pairs with the port text at the same index.
        const int ids[] = {4002, 4003, 4004, 4005, 4015, 4016};
        const char* ports[] = {"COM1", "COM2", "COM3", "COM4", "USB1", "USB2"};
        for (int i = 0; i < TOLVAR_READER_PORTS; ++i) {
            EXPECT_EQ(shown.portIds[i], ids[i]);
            EXPECT_STREQ(shown.portTexts[i], ports[i]);
        }
    }
    // A fresh ReaderSetup opens with no model selected and no port checked.
    EXPECT_EQ(dialogs->shown[0].modelIndex, -1);
    EXPECT_EQ(dialogs->shown[0].portId, 0);
}

struct OkCase {
    int modelIndex;
    int portId;
    int expectedModel;
    int expectedChoice;
    const char* expectedText;
};

// Runs HandsOverTheChoice once per OkCase, each time on a fresh fixture with its own scripted
// front end.
class ReaderSetupOkTest : public ReaderSetupTest, public testing::WithParamInterface<OkCase> {};

TEST_P(ReaderSetupOkTest, HandsOverTheChoice)
{
    const OkCase& c = GetParam();
    dialogs->modelIndex = c.modelIndex;
    dialogs->portId = c.portId;
    ReaderSetup setup(&work);
    ASSERT_TRUE(setup.DoModal());
    EXPECT_EQ(setup.modelIndex, c.expectedModel);
    EXPECT_EQ(setup.portChoice, c.expectedChoice);
    // Five characters cover the four-letter text plus its terminator, so this also checks that
    // portText ends right there.
    EXPECT_EQ(std::string(setup.portText, 5), std::string(c.expectedText, 5));
}

// A port id that is not a button id becomes portChoice 0 with text "UNKN", and a model index past
// the list becomes -1; for example, {2, 4010} yields 2, 0 and "UNKN".
INSTANTIATE_TEST_SUITE_P(
    Choices, ReaderSetupOkTest,
    testing::Values(OkCase{3, 4016, 3, 4016, "USB2"}, OkCase{0, 4002, 0, 4002, "COM1"},
                    OkCase{1, 4005, 1, 4005, "COM4"}, OkCase{2, 4015, 2, 4015, "USB1"},
                    OkCase{-1, 4003, -1, 4003, "COM2"},   // no model chosen
                    OkCase{2, 0, 2, 0, "UNKN"},           // no port chosen
                    OkCase{2, 4010, 2, 0, "UNKN"},        // not one of the buttons
                    OkCase{7, 4004, -1, 4004, "COM3"}),   // not an entry of the list
    [](const testing::TestParamInfo<OkCase>& info) {
        // The choice the operator made: list entry and port button.
        const int model = info.param.modelIndex;
        // Produces names such as ModelNone_Port4003 or Model3_Port4016; the port id is included so
        // that cases sharing a model still get distinct names.
        return "Model" + (model < 0 ? std::string("None") : std::to_string(model)) + "_Port" +
               std::to_string(info.param.portId);
    });

TEST_F(ReaderSetupTest, CancelKeepsTheMembers)
{
    // Cancel is pressed with a choice scripted, so DoModal returns false and the members keep
    // their initial -1, 0 and empty text.
    dialogs->button = TOLVAR_ANSWER_CANCEL;
    dialogs->modelIndex = 2;
    dialogs->portId = 4003;
    ReaderSetup setup(&work);
    EXPECT_FALSE(setup.DoModal());
    EXPECT_EQ(setup.modelIndex, -1);
    EXPECT_EQ(setup.portChoice, 0);
    EXPECT_EQ(setup.portText[0], '\0');
}

TEST_F(ReaderSetupTest, OpensWithTheGivenPortChecked)
{
    ReaderSetup setup(&work);
    // Setting portChoice before DoModal decides which button the dialog opens with checked.
    setup.portChoice = 4015;
    setup.DoModal();
    setup.portChoice = 4010;  // no such button: none checked
    setup.DoModal();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].portId, 4015);
    EXPECT_EQ(dialogs->shown[1].portId, 0);
}

TEST_F(ReaderSetupTest, NeedsAnOwner)
{
    // With no owner, DoModal fails before any dialog is shown.
    ReaderSetup setup(nullptr);
    EXPECT_FALSE(setup.DoModal());
    EXPECT_TRUE(dialogs->shown.empty());
}

// A plain test with no front end installed, in which the dialog counts as cancelled.
TEST(ReaderSetupHeadlessTest, IsCancelledWithoutAnOperator)
{
    CardWork work;
    ReaderSetup setup(&work);
    EXPECT_FALSE(setup.DoModal());
}

}  // namespace
