// Elementary files and the application block.
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "reader/Reader.h"
#include "work/CardWork.h"
#include "work/CardholderFields.h"
#include "work/Outcome.h"

// A memory card is read through the reader, by decimal address and length.
int CardWork::ReadEF(int fileKind, const char* position, const char* length,
                     std::uint8_t* dataOut)
{
    if (memoryCard) {
        // The port may have been closed since the memory card was reset.
        if (!PassesChecks(kReaderCheck))
            return 0;
        return MemoryRead(position, length, dataOut).Report();
    }
    if (!PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    if (!CardholderFields::IsPosition(fileKind, position) ||
        !CardholderFields::IsReadLength(length))
        return Outcome::Plain(CardholderFields::kBadReadTexts).Report();
    if (dataOut == nullptr)
        return Outcome::Plain(CardholderFields::kNoOutputBuffer).Report();

    char command[1000] = {};
    const bool binary = fileKind == 1;
    const auto build = binary ? card->Read_Bina : card->Read_Rec;
    const bool built = build != nullptr && build(position, length, command) == 0;
    std::uint8_t answerLength = 0;
    std::uint8_t answer[256] = {};
    const Outcome read = RunGeneric(
        built, command, binary ? "读二进制文件出错!错误编号为：" : "读记录文件出错!错误编号为：",
        &answerLength, answer);
    if (read.Ok() && answerLength > 0)
        std::memcpy(dataOut, answer, answerLength);
    return read.Report();
}

// Only fileKind 1 writes a binary file; any other value writes a record.
int CardWork::WriteEF(int fileKind, const char* position, const char* data)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!CardholderFields::IsPosition(fileKind, position) ||
        !CardholderFields::IsUpdateData(data))
        return Outcome::Plain("写文件的位置或数据不正确！").Report();

    char command[1000] = {};
    const bool binary = fileKind == 1;
    const auto build = binary ? card->Update_Bina : card->Update_Rec;
    const bool built = build != nullptr && build(position, data, command) == 0;
    return RunGeneric(built, command,
                      binary ? "写二进制文件出错!错误编号为：" : "写记录文件出错!错误编号为：")
        .Report();
}

// The challenge of the application's card, a working key diversified in
// the PSAM from it, the PSAM's MAC over the padded APPLICATION BLOCK header,
// then the block itself.
Outcome CardWork::AppBlockSteps(const char* path, const char* keyUsage, const char* keyIndex,
                                const char* divData1, const char* divData2,
                                const char* divData3)
{
    // Blocking whatever directory happens to be current would lock the
    // wrong application: a path that cannot be selected ends the operation.
    if (Outcome selected = SelectComponents(path); !selected.Ok())
        return selected;
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, "卡片内部产生随机数出错!错误编号为：");
        !got.Ok())
        return got;

    reader->SelectSlot(portHandle, kPsamSlot);
    SelectComponents("DF01");  // a PSAM without DF01 keeps its keys where it is
    if (Outcome diversified =
            PSAMDiversify(keyUsage, keyIndex, divData1, divData2, divData3, challenge);
        !diversified.Ok())
        return diversified;
    std::uint8_t mac[4] = {};
    if (Outcome computed = PsamCompute("011580FA0500100000000000000000841E000104800000",
                                       "PSAM卡计算MAC出错!错误编号为：", sizeof mac, mac);
        !computed.Ok())
        return computed;

    reader->SelectSlot(portHandle, kUserSlot);
    char macHex[9] = {};
    reader->BinToCHex(macHex, mac, sizeof mac);
    char command[1000] = {};
    const bool built = card->App_Block != nullptr && card->App_Block(macHex, command) == 0;
    return RunGeneric(built, command, "应用锁定出错!错误编号为：");
}

int CardWork::AppBlock(const char* path, const char* keyUsage, const char* keyIndex,
                       const char* divData1, const char* divData2, const char* divData3)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (Outcome texts = CheckPsamKey(keyUsage, keyIndex, divData1, divData2, divData3);
        !texts.Ok())
        return texts.Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    return BackOnUserCard(
        AppBlockSteps(path, keyUsage, keyIndex, divData1, divData2, divData3));
}
