// The encryption-machine settings dialog as an operator uses it: SMTypeSet
// stores the mode, model, address and port chosen in the window; a port
// that is not an integer keeps the dialog open; empty fields mean 0.
#include <gtest/gtest.h>

#include "DesktopHost.h"
#include "DesktopTest.h"
#include "PendingCall.h"

namespace {

// Where the operator clicks, in the window's pixels.
struct Spot {
    int x;
    int y;
};
constexpr Spot kFrontEndHost = {90, 68};  // 前置机
constexpr Spot kModel56 = {216, 140};     // 五十六所
constexpr Spot kFirstAddressField = {80, 215};
constexpr Spot kPort = {200, 285};
constexpr Spot kOk = {96, 342};

constexpr const char* kTitle = "加密机设置";

class SmDialogTest : public DesktopTest {
protected:
    void TypePort(const std::string& dialog, const std::string& port)
    {
        operator_.Click(dialog, kPort.x, kPort.y);
        operator_.Keys(dialog, "ctrl+a BackSpace");
        operator_.Type(dialog, port);
    }
};

TEST_F(SmDialogTest, OkStoresModeModelAddressAndPort)
{
    DesktopHost host;
    PendingCall call([&] { return host.Get<int (*)()>("SMTypeSet")(); });
    const std::string dialog = operator_.WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty());
    operator_.Click(dialog, kFrontEndHost.x, kFrontEndHost.y);
    operator_.Click(dialog, kModel56.x, kModel56.y);
    operator_.Click(dialog, kFirstAddressField.x, kFirstAddressField.y);
    operator_.Type(dialog, "255.255.255.255");
    TypePort(dialog, "6666");
    operator_.Screenshot(dialog, "desktop-sm-dialog");
    operator_.Click(dialog, kOk.x, kOk.y);
    EXPECT_EQ(call.Result(), 1);
    EXPECT_EQ(host.Settings(), "[SM]\nIP=255.255.255.255\nPORT=6666\nSMTYPE=2\nMODE=1\n");
}

TEST_F(SmDialogTest, EmptyFieldsHandOverZeros)
{
    DesktopHost host;
    PendingCall call([&] { return host.Get<int (*)()>("SMTypeSet")(); });
    const std::string dialog = operator_.WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty());
    operator_.Keys(dialog, "Return");
    EXPECT_EQ(call.Result(), 1);
    EXPECT_EQ(host.Settings(), "[SM]\nIP=0.0.0.0\nPORT=0\nSMTYPE=0\nMODE=0\n");
}

// The refusal shows over the dialog, which stays with what the operator
// entered until the port is an integer.
TEST_F(SmDialogTest, APortThatIsNotAnIntegerKeepsTheDialogOpen)
{
    DesktopHost host;
    PendingCall call([&] { return host.Get<int (*)()>("SMTypeSet")(); });
    std::string dialog = operator_.WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty());
    operator_.Click(dialog, kModel56.x, kModel56.y);
    operator_.Click(dialog, kFirstAddressField.x, kFirstAddressField.y);
    operator_.Type(dialog, "10.1.2.3");
    TypePort(dialog, "66x6");
    operator_.Click(dialog, kOk.x, kOk.y);

    const std::string notice = operator_.WaitForWindow("TolvarICCard");
    ASSERT_FALSE(notice.empty()) << "the request for an integer never appeared";
    dialog = operator_.WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty()) << "the dialog did not stay open";
    EXPECT_TRUE(call.Blocked());
    operator_.Keys(notice, "Return");
    ASSERT_TRUE(operator_.WaitGone(notice));

    TypePort(dialog, "7000");
    operator_.Click(dialog, kOk.x, kOk.y);
    EXPECT_EQ(call.Result(), 1);
    EXPECT_EQ(host.Settings(), "[SM]\nIP=10.1.2.3\nPORT=7000\nSMTYPE=2\nMODE=0\n");
}

}  // namespace
