#include "SMSetup.h"

#include <cstdio>
#include <cstring>

#include "platform/OperatorUi.h"
#include "platform/PortField.h"

SMSetup::SMSetup() = default;

bool SMSetup::DoModal()
{
    TolvarSmDialog dialog{};
    Fill(dialog);
    for (;;) {
        if (!platform::OperatorUi::RunSmDialog(dialog))
            return false;
        int port = 0;
        if (!platform::PortField::Parse(dialog.portText, port)) {
            dialog.notice = platform::PortField::kNotAnInteger;
            continue;
        }
        TakeAddress(dialog);
        portNumber = port;
        smTypeIndex = dialog.modelIndex == 0 || dialog.modelIndex == 1 ? dialog.modelIndex : -1;
        modeIndex = dialog.modeIndex == 0 || dialog.modeIndex == 1 ? dialog.modeIndex : -1;
        return true;
    }
}

// The dialog opens with no mode and no model chosen, an empty address and
// the port field showing the current port number.
void SMSetup::Fill(TolvarSmDialog& dialog) const
{
    dialog.title = "加密机设置";
    dialog.modeCaption = "连接方式";
    dialog.modeTexts[0] = "前置机";
    dialog.modeTexts[1] = "加密机";
    dialog.modelCaption = "加密机类型";
    dialog.modelTexts[0] = "三零所";
    dialog.modelTexts[1] = "五十六所";
    dialog.addressCaption = "IP地址";
    dialog.portCaption = "端口号";
    dialog.notice = nullptr;
    dialog.modeIndex = modeIndex;
    dialog.modelIndex = smTypeIndex;
    for (int& field : dialog.addressFields)
        field = -1;
    std::snprintf(dialog.portText, sizeof dialog.portText, "%d", portNumber);
}

// Four decimal fields joined by points; an empty field reads as 0 and an
// address field holds at most 255, so the text never exceeds 15 characters.
void SMSetup::TakeAddress(const TolvarSmDialog& dialog)
{
    int fields[4];
    for (int i = 0; i < 4; ++i) {
        const int value = dialog.addressFields[i];
        fields[i] = value < 0 ? 0 : (value > 255 ? 255 : value);
    }
    std::memset(ipText, 0, sizeof ipText);
    std::snprintf(ipText, sizeof ipText, "%d.%d.%d.%d", fields[0], fields[1], fields[2],
                  fields[3]);
}
