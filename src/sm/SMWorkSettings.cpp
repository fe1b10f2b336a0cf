// The link's settings: section SM of the settings file and the
// encryption-machine settings dialog.
#include <cstdio>
#include <string>

#include "SMWork.h"
#include "platform/OperatorUi.h"
#include "platform/PrivateProfile.h"
#include "ui/SMSetup.h"

namespace {

// The section that holds the link's settings; the IK code in SMWorkModel56.cpp reads and writes
// the same section under the literal "SM".
constexpr const char* kSection = "SM";

}  // namespace

// Accepts only the two known models and the two link modes, a port within 0 to 65535 and a
// non-empty address. A missing PORT, SMTYPE or MODE reads as -1, so any absent integer fails here.
bool SMWork::SettingsAreValid(int port) const
{
    return (smType == kModel30 || smType == kModel56) &&
           (linkMode == kViaFrontEnd || linkMode == kDirect) && port >= 0 && port <= 65535 &&
           hostIP[0] != '\0';
}

// Without a settings file, the setup dialog runs and its values go into a new file. With a file,
// the four values are loaded into the members, and the dialog is the fallback when they are not
// valid. Returns 0 only when the operator cancels the dialog; failures to create or write the file
// are shown but still return 1.
int SMWork::LoadSettings()
{
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    if (!profile.Exists()) {
        if (!RunSetupDialog())
            return 0;
        if (!profile.CreateEmpty()) {
            platform::OperatorUi::Show("创建INI文件失败！");
            return 1;
        }
        if (!WriteSettings())
            platform::OperatorUi::Show("写INI文件失败！");
        return 1;
    }

    // The four values from one reading: they were stored together.
    const platform::PrivateProfile settings = profile.Snapshot();
    // The read is capped at the size of hostIP, and snprintf copies with truncation and a
    // terminator, so hostIP always ends in '\0'.
    const std::string ip = settings.GetString(kSection, "IP", "", sizeof hostIP);
    std::snprintf(hostIP, sizeof hostIP, "%s", ip.c_str());
    const int port = settings.GetInt(kSection, "PORT", -1);
    // The members take the read values even when they turn out invalid; RunSetupDialog then
    // overwrites all four.
    hostPort = port;
    smType = settings.GetInt(kSection, "SMTYPE", -1);
    linkMode = settings.GetInt(kSection, "MODE", -1);
    if (SettingsAreValid(port))
        return 1;

    platform::OperatorUi::Show("INI文件中的设置错误或读取INI文件出错!");
    if (!RunSetupDialog())
        return 0;
    if (!WriteSettings())
        platform::OperatorUi::Show("写INI文件失败！");
    return 1;
}

// The dialog's list indexes are shifted by one to become the stored codes, so an unchosen index of
// -1 is stored as 0.
int SMWork::RunSetupDialog()
{
    SMSetup dialog;
    if (!dialog.DoModal())
        return 0;
    std::snprintf(hostIP, sizeof hostIP, "%s", dialog.ipText);
    hostPort = dialog.portNumber;
    smType = dialog.smTypeIndex + 1;
    linkMode = dialog.modeIndex + 1;
    return 1;
}

// IP, PORT, SMTYPE and MODE in one replacement of the file, so that an
// address is never stored with another machine's port or model.
bool SMWork::WriteSettings() const
{
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    return profile.WriteStrings(kSection, {{"IP", hostIP},
                                           {"PORT", std::to_string(hostPort)},
                                           {"SMTYPE", std::to_string(smType)},
                                           {"MODE", std::to_string(linkMode)}});
}

// Refused while connected, so the settings cannot change under an open link. Unlike LoadSettings,
// a failure to create or write the file returns 0 here.
int SMWork::SMTypeSet()
{
    if (Connected()) {
        platform::OperatorUi::Show("已连接加密机，不能重设加密机，请断开连接后重试!");
        return 0;
    }
    if (!RunSetupDialog())
        return 0;
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    if (!profile.CreateEmpty()) {
        platform::OperatorUi::Show("创建INI文件失败！");
        return 0;
    }
    if (!WriteSettings()) {
        platform::OperatorUi::Show("写INI文件失败！");
        return 0;
    }
    return 1;
}
