// Opening and closing the port, resetting the card, reader settings.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "card/CRICCard.h"
#include "card/MWICCard.h"
#include "card/TEICCard.h"
#include "card/WDICCard.h"
#include "platform/OperatorUi.h"
#include "platform/PrivateProfile.h"
#include "reader/CRReader.h"
#include "reader/MWReader.h"
#include "reader/TEReader.h"
#include "reader/WDReader.h"
#include "ui/ReaderSetup.h"
#include "work/AtrMarkers.h"
#include "work/CardWork.h"
#include "work/ResetInfoLayout.h"

namespace {

constexpr const char* kSection = "READER";
constexpr const char* kPortKey = "PORT";
constexpr const char* kTypeKey = "READERTYPE";
constexpr int kBaudRate = 9600;
constexpr char kParity = 'E';
constexpr int kHighestReaderType = 3;

constexpr const char* kWriteFailed = "写INI文件失败！";
constexpr const char* kCreateFailed = "创建INI文件失败！";
constexpr const char* kOpenFailed = "打开端口失败！";

bool IsPortName(const std::string& name)
{
    return ReaderSetup::PortIdOf(name.c_str()) != 0;
}

// READERTYPE: 0 Mingwah, 1 Watchdata, 2 CRET, 3 TECSUN.
Reader* CreateReader(int type)
{
    switch (type) {
    case 0: return new MWReader();
    case 1: return new WDReader();
    case 2: return new CRReader();
    case 3: return new TEReader();
    default: return nullptr;
    }
}

ICCard* CreateCard(std::uint16_t cardType)
{
    switch (cardType) {
    case kCardWatchdata: return new WDICCard();
    case kCardTecsun: return new TEICCard();
    case kCardCret: return new CRICCard();
    case kCardMingwah: return new MWICCard();
    default: return nullptr;
    }
}

const char* ResetMessage(int status)
{
    switch (status) {
    case 0x6200: return "读卡器中没有插入卡!";
    case 0x6201: return "协议不认识!";
    case 0xFFFF: return "通迅失败!";
    default: return "未知错误，复位失败！";
    }
}

}  // namespace

int CardWork::OpenPort()
{
    if (portHandle > 0) {
        platform::OperatorUi::Show("端口已经打开!");
        return 1;
    }
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    if (!profile.Exists()) {
        if (RunReaderSettings() == 0)
            return 0;
        // The port is open now: a settings file that cannot be written is
        // reported, and the open port stays in use.
        if (!profile.CreateEmpty()) {
            platform::OperatorUi::Show(kCreateFailed);
            return 1;
        }
        WriteReaderSettings();
        return 1;
    }

    // The port and the model from one reading: they were stored together.
    const platform::PrivateProfile settings = profile.Snapshot();
    const std::string port = settings.GetString(kSection, kPortKey, "", sizeof portName);
    const int type = settings.GetInt(kSection, kTypeKey, 0);
    const char* invalid = nullptr;
    if (!IsPortName(port))
        invalid = "INI文件中的PORT值设置错误或读取INI文件出错!";
    else if (type < 0 || type > kHighestReaderType)
        invalid = "INI文件中的READERTYPE设置错误或读取INI文件出错!";
    if (invalid != nullptr) {
        platform::OperatorUi::Show(invalid);
        if (RunReaderSettings() == 0)
            return 0;
        WriteReaderSettings();
        return 1;
    }

    return OpenReader(type, port.c_str());
}

// Creates the reader driver of the model and opens the port with it; a port
// that does not open leaves no reader.
int CardWork::OpenReader(int type, const char* port)
{
    reader = CreateReader(type);
    portHandle = reader->Open(port, kBaudRate, kParity);
    if (portHandle > 0)
        return 1;
    platform::OperatorUi::Show(kOpenFailed);
    delete reader;
    reader = nullptr;
    portHandle = 0;
    return 0;
}

// The settings dialog chooses the reader model and port, and the port is
// opened with them; the choice is kept in portName / readerTypeText for
// the caller to store.
int CardWork::RunReaderSettings()
{
    ReaderSetup setup(this);
    if (!setup.DoModal())
        return 0;
    delete reader;
    reader = nullptr;
    if (setup.modelIndex < 0 || setup.modelIndex > 5) {
        platform::OperatorUi::Show("读卡器类型不对！");
        return 0;
    }
    if (setup.modelIndex > kHighestReaderType) {
        platform::OperatorUi::Show("选择的读卡器类型不对！");
        return 0;
    }
    std::memcpy(portName, setup.portText, sizeof portName);
    if (OpenReader(setup.modelIndex, portName) == 0)
        return 0;
    std::snprintf(readerTypeText, sizeof readerTypeText, "%d", setup.modelIndex);
    return 1;
}

// READER/PORT and READER/READERTYPE in one replacement of the file, so that
// a port is never stored with another reader's model; one message on failure.
bool CardWork::WriteReaderSettings()
{
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    if (profile.WriteStrings(kSection, {{kPortKey, portName}, {kTypeKey, readerTypeText}}))
        return true;
    platform::OperatorUi::Show(kWriteFailed);
    return false;
}

int CardWork::ClosePort()
{
    if (portHandle <= 0 || reader == nullptr) {
        platform::OperatorUi::Show("没有需要关闭的端口!");
        return 0;
    }
    if (reader->Close(portHandle) != 0) {
        platform::OperatorUi::Show("关闭端口失败！");
        return 0;
    }
    delete reader;
    reader = nullptr;
    delete card;
    card = nullptr;
    portHandle = 0;
    return 1;
}

// Closes the port, if one is open, and destroys the reader and card drivers
// without a message of its own.
void CardWork::DropReader()
{
    if (reader != nullptr && portHandle > 0)
        reader->Close(portHandle);
    delete reader;
    reader = nullptr;
    delete card;
    card = nullptr;
    portHandle = 0;
}

int CardWork::ReaderReset(std::uint8_t* atrLength, std::uint8_t* atr)
{
    delete card;
    card = nullptr;
    if (portHandle <= 0 || reader == nullptr) {
        platform::OperatorUi::Show("没有可复位的设备!");
        return 0;
    }
    // A caller that wants no copy of the answer still gets a reset.
    std::uint8_t ownLength = 0;
    std::uint8_t ownAtr[256] = {};
    if (atrLength == nullptr || atr == nullptr) {
        atrLength = &ownLength;
        atr = ownAtr;
    }
    const int status = reader->ResetCard(portHandle, atrLength, atr);
    if (status != 0x9000) {
        platform::OperatorUi::Show(ResetMessage(status));
        return 0;
    }
    if (reader->BinToCHex == nullptr) {
        platform::OperatorUi::Show(ResetMessage(0xFFFF));
        return 0;
    }
    char atrHex[2 * 255 + 1] = {};
    reader->BinToCHex(atrHex, atr, *atrLength);

    const auto match = AtrMarkers::Identify(atrHex);
    if (!match) {
        memoryCard = 1;
        *atrLength = 0;
        return 1;
    }
    card = CreateCard(match->cardType);
    std::memset(card->COSVersion, 0, sizeof card->COSVersion);
    std::memcpy(card->COSVersion, match->version.c_str(),
                std::min(match->version.size(), sizeof card->COSVersion - 1));
    memoryCard = 0;

    // The reset information of the card with the placeholder serial; a card
    // whose family version has no layout leaves none.
    std::memset(resetInfo, 0, sizeof resetInfo);
    if (const auto prefix = ResetInfoLayout::Prefix(match->cardType, match->version))
        std::snprintf(resetInfo, sizeof resetInfo, "%s111111111111", prefix->c_str());
    return 1;
}

int CardWork::GetResetInfo(const char* serial, char* resetInfoOut)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (serial == nullptr || resetInfoOut == nullptr ||
        strnlen(serial, ResetInfoLayout::kSerialLength) < ResetInfoLayout::kSerialLength) {
        platform::OperatorUi::Show("卡序列号不足12个字符!");
        return 0;
    }
    const auto prefix = ResetInfoLayout::Prefix(card->GetCardType(), card->COSVersion);
    if (!prefix) {
        platform::OperatorUi::Show("无法识别卡片版本，不能生成复位信息!");
        return 0;
    }
    // copy() never reads past the text, whatever length the layout gives.
    const std::string info = *prefix + std::string(serial, ResetInfoLayout::kSerialLength);
    info.copy(resetInfoOut, ResetInfoLayout::kLength);
    std::memset(resetInfo, 0, sizeof resetInfo);
    info.copy(resetInfo, ResetInfoLayout::kLength);
    return 1;
}

int CardWork::ReaderSet()
{
    // The dialog opens with the stored port checked.
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    ReaderSetup setup(this);
    if (profile.Exists())
        setup.portChoice = ReaderSetup::PortIdOf(
            profile.GetString(kSection, kPortKey, "", sizeof portName).c_str());
    if (!setup.DoModal())
        return 0;
    if (setup.modelIndex < 0 || setup.modelIndex > 5) {
        // A reader left behind here could never be closed: it is closed and
        // destroyed instead.
        DropReader();
        platform::OperatorUi::Show("读卡器类型不对！");
        return 0;
    }
    std::memcpy(portName, setup.portText, sizeof portName);
    std::snprintf(readerTypeText, sizeof readerTypeText, "%d", setup.modelIndex);

    if (portHandle > 0) {
        if (!platform::OperatorUi::Ask("端口处于打开状态，是否关闭后继续？"))
            return 0;
        ClosePort();
    }
    if (!profile.CreateEmpty()) {
        platform::OperatorUi::Show(kCreateFailed);
        return 0;
    }
    return WriteReaderSettings() ? 1 : 0;
}
