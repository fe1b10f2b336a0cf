// The key requests as the system calls them: the texts are checked once for
// both models, then the request goes out in the layout of the machine's
// model (SMWorkModel30.cpp, SMWorkModel56.cpp).
#include <cstring>

#include "SMWork.h"
#include "platform/OperatorUi.h"
#include "text/HexText.h"

// Checks run in order and stop at the first failure, so the operator sees one message. The index
// must be exactly 4 hex digits only for "三零所"; for "五十六所" a non-null index is enough. divData2 may
// be null, which means a single factor.
int SMWork::GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                         const char* divData2, char* keyOut)
{
    if (RefuseModel())
        return 0;
    const bool codeValid = keyLengthCode != nullptr &&
                           (std::strcmp(keyLengthCode, "1") == 0 || std::strcmp(keyLengthCode, "2") == 0);
    if (!Require(codeValid, "密钥长度标志错误，应为1或2！") ||
        !Require(keyIndex != nullptr && (smType == kModel56 || HexText::IsExactly(keyIndex, 4)),
                 "密钥索引错误，应为4位十六进制数！") ||
        !Require(HexText::IsExactly(divData1, 16) &&
                     (divData2 == nullptr || HexText::IsExactly(divData2, 16)),
                 "分散因子错误，应为16位十六进制数！") ||
        !Require(keyOut != nullptr, "输出缓冲区为空！") || !HavePrimitives())
        return 0;
    // keyLengthCode is "1" or "2" here, so the count is 1 (an 8-byte key) or 2 (a 16-byte key).
    if (smType == kModel30)
        return GetKey30(keyLengthCode[0] - '0', keyIndex, divData1, divData2, keyOut);
    return GetKey56(keyLengthCode, keyIndex, divData1, divData2, keyOut);
}

int SMWork::GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                          char* keyOut)
{
    if (RefuseModel())
        return 0;
    if (!Require(keyIndex != nullptr && (smType == kModel56 || HexText::IsExactly(keyIndex, 4)),
                 "密钥索引错误，应为4位十六进制数！") ||
        !Require(HexText::IsExactly(divData, 16), "分散因子错误，应为16位十六进制数！") ||
        !Require(HexText::IsExactly(procData, 16), "过程数据错误，应为16位十六进制数！") ||
        !Require(keyOut != nullptr, "输出缓冲区为空！"))
        return 0;
    // HavePrimitives is checked here only for the "三零所" path.
    if (smType == kModel30)
        return HavePrimitives() && GetProcessKey30(keyIndex, divData, procData, keyOut);
    return GetProcessKey56(keyIndex, divData, procData, keyOut);
}

// Returns `valid` unchanged, so calls chain with || and the first failing check ends the chain.
bool SMWork::Require(bool valid, const char* message)
{
    if (!valid)
        platform::OperatorUi::Show(message);
    return valid;
}

int SMWork::RefuseMac()
{
    platform::OperatorUi::Show("MAC验证失败！");
    return 0;
}
