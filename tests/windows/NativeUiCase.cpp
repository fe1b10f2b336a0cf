// The library's own user interface, shown for real: the message box, the
// question box and the two settings dialogs from the library's resources,
// driven from a helper thread as an operator would, and what they stored.
#include <cstdlib>
#include <string>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"
#include "DialogDriver.h"
#include "Settings.h"
#include "platform/Utf16Win32.h"

#include <commctrl.h>

namespace {

// Port button captions and their control ids, paired by index: kPortIds[4], 4015, must carry
// "USB1".
constexpr const char* kPortTexts[6] = {"COM1", "COM2", "COM3", "COM4", "USB1", "USB2"};
constexpr int kPortIds[6] = {4002, 4003, 4004, 4005, 4015, 4016};

// With no port open, ClosePort shows a message box under the library's title. The helper reads its
// text and presses OK while ClosePort runs on this thread.
void MessageBoxShowsTheText(const CardDll& dll)
{
    std::string shown;
    DialogDriver driver([&] {
        const HWND box = DialogDriver::Await("TolvarICCard");
        shown = DialogDriver::MessageText(box);
        DialogDriver::Press(box, IDOK);
    });
    Checks::Equal(dll.Get<decltype(&::ClosePort)>("ClosePort")(), 0, "ClosePort without a port");
    // `shown` is compared only after Finish, once the driver's work on it is over.
    driver.Finish();
    Checks::Equal(shown, "没有需要关闭的端口!", "the message box text");
}

// Runs on the helper thread while the reader dialog is open. It checks combo box 4000 for the four
// models in order, the six port button captions and the OK and Cancel captions.
void CheckReaderDialog(HWND dialog)
{
    Checks::Equal(DialogDriver::ClassOf(dialog, 4000), "ComboBox", "control 4000 is the model list");
    const HWND list = GetDlgItem(dialog, 4000);
    Checks::Equal(static_cast<long>(SendMessageW(list, CB_GETCOUNT, 0, 0)), 4, "four models");
    const char* models[4] = {"明华M&W", "握奇CRW-III", "卡来通CRET", "德生TECSUN"};
    // Each entry is read as UTF-16 into a 64-character buffer and turned into UTF-8 for the
    // comparison.
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        Checks::Equal(platform::Utf8(text), models[i], "model " + std::to_string(i));
    }
    for (int i = 0; i < 6; ++i)
        Checks::Equal(DialogDriver::ItemText(dialog, kPortIds[i]), kPortTexts[i],
                      "port button " + std::to_string(kPortIds[i]));
    Checks::Equal(DialogDriver::ItemText(dialog, IDOK), "确认(&O)", "OK button");
    Checks::Equal(DialogDriver::ItemText(dialog, IDCANCEL), "取消(&C)", "Cancel button");
}

// Picks a model in the list and checks one port button, as the operator does.
void Choose(HWND dialog, int model, int portId)
{
    // The model index is zero-based: 2 selects the third entry, CRET.
    SendDlgItemMessageW(dialog, 4000, CB_SETCURSEL, static_cast<WPARAM>(model), 0);
    // The range 4002 to 4016 covers every port button, so the others in it are unchecked.
    CheckRadioButton(dialog, 4002, 4016, portId);
}

// OK must make ReaderSet return 1 and store the port and model. Cancel must return 0 and leave the
// stored settings as they were.
void ReaderDialogStoresTheChoice(const CardDll& dll)
{
    const auto readerSet = dll.Get<decltype(&::ReaderSet)>("ReaderSet");
    DialogDriver choose([] {
        const HWND dialog = DialogDriver::Await("IC卡设置");
        CheckReaderDialog(dialog);
        Choose(dialog, 2, 4004);
        DialogDriver::Press(dialog, IDOK);
    });
    Checks::Equal(readerSet(), 1, "ReaderSet with CRET on COM3");
    choose.Finish();
    Checks::Equal(Setting("READER", "PORT"), "COM3", "READER/PORT");
    // The model is stored as its list index: CRET, entry 2, gives "2".
    Checks::Equal(Setting("READER", "READERTYPE"), "2", "READER/READERTYPE");

    DialogDriver cancel([] {
        const HWND dialog = DialogDriver::Await("IC卡设置");
        // This choice differs from the stored one (first model, USB2), so anything stored by a
        // cancel would show in the check below.
        Choose(dialog, 0, 4016);
        DialogDriver::Press(dialog, IDCANCEL);
    });
    Checks::Equal(readerSet(), 0, "ReaderSet cancelled");
    cancel.Finish();
    Checks::Equal(Setting("READER", "PORT"), "COM3", "a cancelled dialog stores nothing");
}

// The SM dialog must show its six captions, an IP address control at 4019 and an edit field at
// 4020 holding "0", with none of the four choice buttons checked.
void CheckSmDialog(HWND dialog)
{
    // Pairs each control id with its expected caption, so one loop checks them all.
    const struct {
        int id;
        const char* text;
    } buttons[] = {{4021, "前置机"}, {4022, "加密机"}, {4017, "三零所"}, {4018, "五十六所"},
                   {IDOK, "确定"},   {IDCANCEL, "取消"}};
    for (const auto& button : buttons)
        Checks::Equal(DialogDriver::ItemText(dialog, button.id), button.text,
                      "button " + std::to_string(button.id));
    Checks::Equal(DialogDriver::ClassOf(dialog, 4019), "SysIPAddress32", "control 4019");
    Checks::Equal(DialogDriver::ClassOf(dialog, 4020), "Edit", "control 4020");
    Checks::Equal(DialogDriver::ItemText(dialog, 4020), "0", "the port field opens at 0");
    for (int id : {4017, 4018, 4021, 4022})
        Checks::That(IsDlgButtonChecked(dialog, id) == BST_UNCHECKED,
                     "no choice at opening: " + std::to_string(id));
}

// A port that is not an integer is refused inside the dialog, which stays
// open until the operator enters one.
void SmDialogRefusesAPortThatIsNoNumber(const CardDll& dll)
{
    bool stayedOpen = false;
    std::string refusal;
    DialogDriver driver([&] {
        const HWND dialog = DialogDriver::Await("加密机设置");
        CheckSmDialog(dialog);
        // The SMTYPE "1" and MODE "2" checked at the end follow from these two picks.
        CheckRadioButton(dialog, 4021, 4022, 4022);
        CheckRadioButton(dialog, 4017, 4018, 4017);
        SendDlgItemMessageW(dialog, 4019, IPM_SETADDRESS, 0, MAKEIPADDRESS(127, 0, 0, 1));
        // "70x1" is not an integer, so OK must bring up the refusal instead of closing the dialog.
        SetDlgItemTextW(dialog, 4020, L"70x1");
        DialogDriver::Press(dialog, IDOK);
        const HWND box = DialogDriver::Await("TolvarICCard");
        refusal = DialogDriver::MessageText(box);
        DialogDriver::Press(box, IDOK);
        // Waits until the refusal box is gone, so the dialog check that follows tells whether the
        // dialog survived the refusal itself.
        while (DialogDriver::Exists(box))
            Sleep(20);
        stayedOpen = DialogDriver::Exists(dialog);
        // A valid port on the second try lets OK close the dialog and store the values.
        SetDlgItemTextW(dialog, 4020, L"7001");
        DialogDriver::Press(dialog, IDOK);
    });
    // SMTypeSet returns only after the second OK, so 1 means the corrected entry was accepted.
    Checks::Equal(dll.Get<decltype(&::SMTypeSet)>("SMTypeSet")(), 1, "SMTypeSet");
    driver.Finish();
    Checks::Equal(refusal, "请输入一个整数。", "the refusal");
    Checks::That(stayedOpen, "the dialog stays open after the refusal");
    Checks::Equal(Setting("SM", "IP"), "127.0.0.1", "SM/IP");
    Checks::Equal(Setting("SM", "PORT"), "7001", "SM/PORT");
    Checks::Equal(Setting("SM", "SMTYPE"), "1", "SM/SMTYPE");
    Checks::Equal(Setting("SM", "MODE"), "2", "SM/MODE");
}

// What the operator saw of the question box, and which button it has.
struct Question {
    std::string text;
    bool ok = false;
    bool cancel = false;
    // Set if either a Yes or a No button exists, so a Yes/No box fails the OK-and-Cancel check.
    bool yesNo = false;
};

// ReaderSet choosing CRET on COM3, answering the question box that follows
// with `button`.
int ReaderSetAnswering(const CardDll& dll, int button, Question& seen)
{
    // `button` is captured by value; `seen` is filled through the reference for the caller to
    // inspect after Finish.
    DialogDriver driver([button, &seen] {
        const HWND dialog = DialogDriver::Await("IC卡设置");
        Choose(dialog, 2, 4004);
        DialogDriver::Press(dialog, IDOK);
        const HWND box = DialogDriver::Await("TolvarICCard");
        seen.text = DialogDriver::MessageText(box);
        // A button's presence is judged by GetDlgItem finding its standard id in the box.
        seen.ok = GetDlgItem(box, IDOK) != nullptr;
        seen.cancel = GetDlgItem(box, IDCANCEL) != nullptr;
        seen.yesNo = GetDlgItem(box, IDYES) != nullptr || GetDlgItem(box, IDNO) != nullptr;
        DialogDriver::Press(box, button);
    });
    const int result = dll.Get<decltype(&::ReaderSet)>("ReaderSet")();
    driver.Finish();
    return result;
}

// With a port open, the reader settings ask before closing it: a question
// box with OK and Cancel. Cancel keeps the port open and changes nothing;
// OK closes it and stores the choice.
void QuestionBoxAsksBeforeClosingThePort(const CardDll& dll)
{
    // GetTempPathA ends its path with a backslash, giving a per-process folder such as
    // ...\sicard-native-ports-1234. It is set as SICARD_SIM_DIR before OpenPort.
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string ports =
        std::string(base) + "sicard-native-ports-" + std::to_string(GetCurrentProcessId());
    _putenv_s("SICARD_SIM_DIR", ports.c_str());
    // Everything after this needs an open port, so a failed OpenPort ends the case.
    if (!Checks::Equal(dll.Get<decltype(&::OpenPort)>("OpenPort")(), 1,
                       "OpenPort with the stored reader"))
        return;
    const std::string question = "端口处于打开状态，是否关闭后继续？";

    // The cancel goes first: the port must still be open for the second ReaderSet to ask again.
    Question cancelled;
    Checks::Equal(ReaderSetAnswering(dll, IDCANCEL, cancelled), 0,
                  "ReaderSet, the question cancelled");
    Checks::Equal(cancelled.text, question, "the question");
    Checks::That(cancelled.ok && cancelled.cancel && !cancelled.yesNo,
                 "the question box has OK and Cancel");

    Question confirmed;
    Checks::Equal(ReaderSetAnswering(dll, IDOK, confirmed), 1,
                  "ReaderSet, the question confirmed");
    Checks::Equal(confirmed.text, question, "a cancelled question left the port open");
    Checks::Equal(Setting("READER", "PORT"), "COM3", "the confirmed choice is stored");

    // With the port closed by the confirmed question, ClosePort now reports that there is no port
    // to close.
    std::string shown;
    DialogDriver closed([&] {
        const HWND box = DialogDriver::Await("TolvarICCard");
        shown = DialogDriver::MessageText(box);
        DialogDriver::Press(box, IDOK);
    });
    dll.Get<decltype(&::ClosePort)>("ClosePort")();
    closed.Finish();
    Checks::Equal(shown, "没有需要关闭的端口!", "the confirmed question closed the port");
    // Clears the folder setting so later cases do not open ports on it.
    _putenv_s("SICARD_SIM_DIR", "");
}

}  // namespace

// Order matters. The message box case needs no open port, and the question box case opens a port
// with the reader stored by ReaderDialogStoresTheChoice.
void NativeUiCase()
{
    CardDll dll;
    if (!Checks::That(dll.Module() != nullptr, "TolvarICCard.dll loads"))
        return;
    // Starts from no stored settings, so the dialogs open at their defaults and the stored values
    // checked later come only from these cases.
    RemoveSettingsFile();
    MessageBoxShowsTheText(dll);
    ReaderDialogStoresTheChoice(dll);
    QuestionBoxAsksBeforeClosingThePort(dll);
    SmDialogRefusesAPortThatIsNoNumber(dll);
}
