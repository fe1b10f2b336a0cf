// A host with its own user interface: the library's messages and both
// settings dialogs reach the host's callbacks instead of the native ones,
// and what the host chose lands in the settings file.
#include <cstring>
#include <string>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"
#include "Settings.h"

namespace {

int readerDialogs = 0;
int smDialogs = 0;
std::string smNotices;

int ChooseWatchdataOnUsb2(void*, TolvarReaderDialog* dialog)
{
    ++readerDialogs;
    Checks::Equal(dialog->title, "IC卡设置", "reader dialog title");
    Checks::Equal(dialog->modelTexts[0], "明华M&W", "first reader model");
    Checks::Equal(dialog->modelTexts[3], "德生TECSUN", "last reader model");
    dialog->modelIndex = 1;
    dialog->portId = 4016;
    return TOLVAR_ANSWER_OK;
}

int CancelReaderDialog(void*, TolvarReaderDialog*)
{
    ++readerDialogs;
    return TOLVAR_ANSWER_CANCEL;
}

// The first OK carries a port that is not a number; the library refuses it
// and asks again with its notice.
int ChooseFrontEnd56(void*, TolvarSmDialog* dialog)
{
    ++smDialogs;
    if (dialog->notice != nullptr)
        smNotices += dialog->notice;
    const bool first = smDialogs == 1;
    std::strcpy(dialog->portText, first ? "66a" : "6666");
    dialog->modelIndex = 1;
    dialog->modeIndex = 0;
    const int address[4] = {10, 0, 0, 5};
    std::memcpy(dialog->addressFields, address, sizeof address);
    return TOLVAR_ANSWER_OK;
}

}  // namespace

void CallbackCase()
{
    CardDll dll;
    if (!Checks::That(dll.Module() != nullptr, "TolvarICCard.dll loads"))
        return;
    RemoveSettingsFile();

    dll.RecordMessages(TOLVAR_ANSWER_OK, &CancelReaderDialog, nullptr);
    const auto readerSet = dll.Get<decltype(&::ReaderSet)>("ReaderSet");
    Checks::Equal(readerSet(), 0, "ReaderSet cancelled");
    Checks::Equal(readerDialogs, 1, "the host's reader dialog ran");
    Checks::That(GetFileAttributesA(SettingsFile().c_str()) == INVALID_FILE_ATTRIBUTES,
                 "a cancelled ReaderSet writes no file");

    dll.RecordMessages(TOLVAR_ANSWER_OK, &ChooseWatchdataOnUsb2, &ChooseFrontEnd56);
    Checks::Equal(readerSet(), 1, "ReaderSet " + Joined(dll.messages));
    Checks::Equal(Setting("READER", "PORT"), "USB2", SettingsFile() + " READER/PORT");
    Checks::Equal(Setting("READER", "READERTYPE"), "1", "READER/READERTYPE");

    Checks::Equal(dll.Get<decltype(&::SMTypeSet)>("SMTypeSet")(), 1,
                  "SMTypeSet " + Joined(dll.messages));
    Checks::Equal(smDialogs, 2, "the refused port asked again");
    Checks::Equal(smNotices, "请输入一个整数。", "the refusal reached the host");
    Checks::Equal(Setting("SM", "IP"), "10.0.0.5", "SM/IP");
    Checks::Equal(Setting("SM", "PORT"), "6666", "SM/PORT");
    Checks::Equal(Setting("SM", "SMTYPE"), "2", "SM/SMTYPE");
    Checks::Equal(Setting("SM", "MODE"), "1", "SM/MODE");
    Checks::Equal(Setting("READER", "PORT"), "USB2", "READER survives the SM write");

    Checks::Equal(Joined(dll.messages), "", "no message so far");
}
