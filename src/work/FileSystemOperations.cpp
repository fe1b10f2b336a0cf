// Path selection and creation of the card's file system.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "card/ICCard.h"
#include "card/WDICCard.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardFamilyFacts.h"
#include "work/CardWork.h"
#include "work/Outcome.h"

namespace {

constexpr const char* kBadPath = "路径不正确！";
constexpr const char* kBadFileId = "文件标识不正确，必须为4位十六进制数！";

bool IsType(const char* fileType, const char* code)
{
    return std::strncmp(fileType, code, 3) == 0;
}

bool NoPath(const char* path) { return path == nullptr || path[0] == '\0'; }

// The components of a path such as 3F00\DF01\EF05; empty when one of them
// is not a file identifier of 4 hex digits.
std::vector<std::string> PathComponents(const char* path)
{
    std::vector<std::string> components;
    const char* start = path;
    for (;;) {
        const char* end = std::strchr(start, '\\');
        const std::string component =
            end != nullptr ? std::string(start, end) : std::string(start);
        if (!HexText::IsFileId(component.c_str()))
            return {};
        components.push_back(component);
        if (end == nullptr)
            return components;
        start = end + 1;
    }
}

// A DF name: 1 to 16 bytes as hex digits.
bool IsDfName(const char* name)
{
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    return length >= 2 && length <= 32 && length % 2 == 0 && HexText::HasDigits(name, length);
}

// The size description of each file type: how many hex digits it holds.
bool SizeFits(const char* fileType, const char* fileSize)
{
    const std::size_t length = fileSize != nullptr ? std::strlen(fileSize) : 0;
    const std::size_t least = IsType(fileType, "VAR") ? 6 : 4;
    return length >= least && length <= 6 && HexText::HasDigits(fileSize, length);
}

}  // namespace

// Every component is checked before the first select is sent, so a bad
// path never moves the card.
Outcome CardWork::SelectComponents(const char* path)
{
    if (NoPath(path))
        return Outcome::Done();
    if (std::strcmp(path, "MF") == 0) {
        SendToCard("010500A4000000");  // the MF whatever the card answers
        return Outcome::Done();
    }
    const std::vector<std::string> components = PathComponents(path);
    if (components.empty())
        return Outcome::Plain(kBadPath);
    ICCard* builder = genericCard != nullptr ? static_cast<ICCard*>(genericCard) : card;
    for (const std::string& component : components) {
        char command[1000] = {};
        if (builder->Select_File == nullptr ||
            builder->Select_File(component.c_str(), nullptr, command) != 0)
            return Outcome::Plain("选择路径错误！");
        if (SendToCard(command) != kStatusOk)
            return Outcome::Plain(kBadPath);
    }
    return Outcome::Done();
}

int CardWork::SelectPath(const char* path)
{
    if (!PassesChecks(kMemoryCardCheck | kReaderCheck))
        return 0;
    // The generic card object serves the selection when no card was reset.
    if (genericCard == nullptr && !PassesChecks(kCardCheck))
        return 0;
    return SelectComponents(path).Report();
}

Outcome CardWork::MakeDirectory(int kind, const char* path, const char* fileId,
                                const char* dfName, std::uint16_t size)
{
    if (!HexText::IsFileId(fileId))
        return Outcome::Plain(kBadFileId);
    // A DDF or DF needs its name; any name given is checked.
    const bool named = dfName != nullptr && dfName[0] != '\0';
    if ((kind == 1 || kind == 2 || named) && !IsDfName(dfName))
        return Outcome::Plain("目录名称不正确，必须为1到16字节的十六进制数！");
    if (!SelectComponents(path).Ok())
        return Outcome::Plain("创建目录时选择路径失败！");

    char command[1000] = {};
    if (card->CreateDFCmd(kind, fileId, dfName, size, command) != 0)
        return Outcome::Plain("创建目录失败!");
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("创建目录出错!错误编号为：", status);

    // Some families keep the reset information from the creation of the MF.
    if (kind == 0 && CardFamilyFacts::Of(card->GetCardType()).resetFileWithMf)
        return WriteResetFile(resetInfo);
    return Outcome::Done();
}

int CardWork::CreateDF(int kind, const char* path, const char* fileId, const char* dfName,
                       std::uint16_t size)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return MakeDirectory(kind, path, fileId, dfName, size).Report();
}

Outcome CardWork::MakeFile(const char* path, const char* fileId, const char* fileType,
                           const char* fileSize, int option1, const char* option2, int option3,
                           int option4, const char* accessRights)
{
    const CardFamilyFacts& facts = CardFamilyFacts::Of(card->GetCardType());
    if (fileType == nullptr || std::strlen(fileType) < 3)
        return Outcome::Plain("文件类型不正确！");
    const bool keyFile = IsType(fileType, "KEY");
    if (!keyFile && !HexText::IsFileId(fileId))
        return Outcome::Plain(kBadFileId);
    if (!SizeFits(fileType, fileSize))
        return Outcome::Plain("文件大小不正确！");
    // The drivers read access conditions from fixed places. Rights that also
    // carry the key protecting the file (a CRET file's, characters 8 to 39)
    // are needed by every file but a key file; others are checked when given.
    const bool rightsFit = HexText::HasDigits(accessRights, facts.accessRightsDigits);
    if (facts.rightsCarryFileKey && !keyFile && !rightsFit)
        return Outcome::Plain("访问权限不正确，CRET卡需要8位权限和32位密钥！");
    if (!facts.rightsCarryFileKey && accessRights != nullptr && !rightsFit)
        return Outcome::Plain("访问权限不正确！");
    if (!SelectComponents(path).Ok())
        return Outcome::Plain("创建文件时选择路径失败！");

    char identifier[5] = {};
    std::memcpy(identifier, keyFile ? facts.keyFileId : fileId, 4);
    char size[7] = {};
    // A directory-records file is a linear file on the families that take
    // record sizes length first, so its size is turned round as well.
    const bool records =
        IsType(fileType, "CYC") || IsType(fileType, "LIN") || IsType(fileType, "DIR");
    if (facts.recordSizeLengthFirst && records)
        std::snprintf(size, sizeof size, "%.2s%.2s", fileSize + 2, fileSize);
    else
        std::snprintf(size, sizeof size, "%s", fileSize);

    char command[1000] = {};
    if (card->CreateEFCmd(fileType, size, identifier, option1, option2, option3, option4,
                          accessRights, command) != 0)
        return Outcome::Plain("创建文件失败!");
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("创建文件出错!错误编号为：", status);
    if (facts.rightsCarryFileKey && !keyFile)
        return ProtectCretFile(identifier, accessRights);
    return Outcome::Done();
}

int CardWork::CreateEF(const char* path, const char* fileId, const char* fileType,
                       const char* fileSize, int option1, const char* option2, int option3,
                       int option4, const char* accessRights)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return MakeFile(path, fileId, fileType, fileSize, option1, option2, option3, option4,
                    accessRights)
        .Report();
}

int CardWork::CreateED()
{
    if (!PassesChecks(kAllChecks))
        return 0;
    char command[1000] = {};
    if (card->CreateEDCmd(command) != 0)
        return Outcome::Plain("没有取得建立医保帐户余额文件函数命令串！").Report();
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("建立医保帐户余额文件出错!错误编号为：", status).Report();
    return 1;
}

// The reset information is 26 hex digits (13 bytes); only those are passed on.
Outcome CardWork::WriteResetFile(const char* info)
{
    if (!HexText::HasDigits(info, 26))
        return Outcome::Plain("复位信息不正确，必须为26位十六进制数！");
    char text[27] = {};
    std::memcpy(text, info, 26);
    char command[1000] = {};
    if (card->CreateResetCmd(text, command) != 0)
        return Outcome::Plain("没有取得创建复位信息函数命令串！");
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("创建复位信息文件出错!错误编号为：", status);
    return Outcome::Done();
}

int CardWork::CreateResetFile(const char* info)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return WriteResetFile(info).Report();
}
