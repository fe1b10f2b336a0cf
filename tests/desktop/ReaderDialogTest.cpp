// The reader settings dialog as an operator uses it: ReaderSet stores what
// was chosen in the window, nothing after Cancel, and "UNKN" for a port
// nobody checked.
#include <gtest/gtest.h>

#include "DesktopHost.h"
#include "DesktopTest.h"
#include "PendingCall.h"

namespace {

// Where the operator clicks, in the window's pixels (the template's dialog
// units, two pixels each).
constexpr int kModelList[2] = {180, 70};
struct Spot {
    int x;
    int y;
};
constexpr Spot kUsb2 = {214, 220};
constexpr Spot kCom3 = {94, 184};

struct ReaderCase {
    const char* name;
    int modelDowns;  // entries below the first to move down in the list
    Spot port;       // {0, 0}: no port button is clicked
    const char* okKeys;
    const char* expected;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class ReaderDialogTest : public DesktopTest, public testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderDialogTest, OkStoresTheChoiceMadeInTheWindow)
{
    const ReaderCase& c = GetParam();
    DesktopHost host;
    PendingCall call([&] { return host.Get<int (*)()>("ReaderSet")(); });
    const std::string dialog = operator_.WaitForWindow("IC卡设置");
    ASSERT_FALSE(dialog.empty());
    operator_.Click(dialog, kModelList[0], kModelList[1]);
    std::string keys = "Home";
    for (int i = 0; i < c.modelDowns; ++i)
        keys += " Down";
    operator_.Keys("", keys + " Return");
    if (c.port.x != 0)
        operator_.Click(dialog, c.port.x, c.port.y);
    if (std::string(c.name) == "Usb2")
        operator_.Screenshot(dialog, "desktop-reader-dialog");
    operator_.Keys(dialog, c.okKeys);
    EXPECT_EQ(call.Result(), 1);
    EXPECT_EQ(host.Settings(), c.expected);
    EXPECT_TRUE(host.Log().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ReaderDialogTest,
    testing::Values(ReaderCase{"Usb2", 2, kUsb2, "alt+o", "[READER]\nPORT=USB2\nREADERTYPE=2\n"},
                    ReaderCase{"Com3ByEnter", 3, kCom3, "Return",
                               "[READER]\nPORT=COM3\nREADERTYPE=3\n"},
                    ReaderCase{"NoPort", 0, {0, 0}, "alt+o", "[READER]\nPORT=UNKN\nREADERTYPE=0\n"}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST_F(DesktopTest, CancelStoresNothing)
{
    for (const char* cancel : {"alt+c", "Escape"}) {
        DesktopHost host;
        PendingCall call([&] { return host.Get<int (*)()>("ReaderSet")(); });
        const std::string dialog = operator_.WaitForWindow("IC卡设置");
        ASSERT_FALSE(dialog.empty());
        operator_.Click(dialog, kUsb2.x, kUsb2.y);
        operator_.Keys(dialog, cancel);
        EXPECT_EQ(call.Result(), 0) << cancel;
        EXPECT_EQ(host.Settings(), "") << cancel;
        EXPECT_TRUE(operator_.WaitGone(dialog));
    }
}

}  // namespace
