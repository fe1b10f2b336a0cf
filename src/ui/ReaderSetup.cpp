/*
 * Runs the reader settings dialog. Open copies the model and port tables and the current choices
 * into a TolvarReaderDialog, and the operator UI shows it. Only after OK does Accept copy the
 * picks back into modelIndex, portChoice and portText. PortIdOf turns a port name into its button
 * identifier, so a caller can preset portChoice before DoModal.
 */
#include "ReaderSetup.h"

#include <cstring>

#include "platform/OperatorUi.h"

ReaderSetup::ReaderSetup(CardWork* dialogOwner) : owner(dialogOwner) {}

bool ReaderSetup::DoModal()
{
    // Without an owner the dialog is not shown and no member changes.
    if (owner == nullptr)
        return false;
    TolvarReaderDialog dialog{};
    Open(dialog);
    if (!platform::OperatorUi::RunReaderDialog(dialog))
        return false;
    Accept(dialog);
    return true;
}

int ReaderSetup::PortIdOf(const char* portName)
{
    // An exact, case-sensitive match against kPortTexts: "COM3" gives 4004, while "com3", an empty
    // name or null gives 0.
    if (portName == nullptr)
        return 0;
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i)
        if (std::strcmp(portName, kPortTexts[i]) == 0)
            return kPortIds[i];
    return 0;
}

// The model list is filled afresh from the string table each time the
// dialog opens, so it always holds the four entries in order.
void ReaderSetup::Open(TolvarReaderDialog& dialog) const
{
    dialog.title = "IC卡设置";
    dialog.modelCaption = "IC卡读写器机型";
    dialog.portCaption = "通讯串口";
    for (int i = 0; i < TOLVAR_READER_MODELS; ++i)
        dialog.modelTexts[i] = kModelTexts[i];
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i) {
        dialog.portTexts[i] = kPortTexts[i];
        dialog.portIds[i] = kPortIds[i];
    }
    // An index outside 0 to 3 opens the list with no entry selected.
    dialog.modelIndex = modelIndex >= 0 && modelIndex < TOLVAR_READER_MODELS ? modelIndex : -1;
    // Only a known identifier checks a button. A portChoice of 4015 checks USB1, while 4010 leaves
    // portId at 0.
    dialog.portId = 0;
    for (int id : kPortIds)
        if (id == portChoice)
            dialog.portId = id;
}

void ReaderSetup::Accept(const TolvarReaderDialog& dialog)
{
    modelIndex = dialog.modelIndex >= 0 && dialog.modelIndex < TOLVAR_READER_MODELS
                     ? dialog.modelIndex
                     : -1;
    portChoice = 0;
    // Starts from "UNKN" so that no checked port still leaves four letters. sizeof portText is 5,
    // so each copy of a 4-character text also takes its terminator.
    std::memcpy(portText, "UNKN", sizeof portText);
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i) {
        if (dialog.portId == kPortIds[i]) {
            portChoice = kPortIds[i];
            std::memcpy(portText, kPortTexts[i], sizeof portText);
        }
    }
}
