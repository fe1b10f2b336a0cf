/*
 * Checks the export table of TolvarICCard.dll through CardDll. Each name in kExports must resolve,
 * to the same address as the ordinal one above its index, and the names must ascend in strcmp
 * order; the host functions sit at 37 and 38, with nothing after them. Three failing calls with
 * recorded messages then check that each returns 0 and reports exactly one message.
 */
#include <cstring>
#include <string>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"

namespace {

// The card functions in the byte order of their names: ordinals 1 to 36.
constexpr const char* kExports[36] = {
    "AccountLoad",  "AllAuth",     "AppBlock",           "ChangePIN",     "ClearAuth",
    "ClearCard",    "CloseConnect", "ClosePort",         "ConnectToHost", "ConnectToHostByParm",
    "Consume",      "CreatPubKey", "CreateDF",           "CreateED",      "CreateEF",
    "CreateResetFile", "GetBalance", "GetKeyFromSM",     "GetResetInfo",  "INUnblock",
    "InitCard",     "InsertMKey",  "LoadKey",            "OpenPort",      "PSAM_External_Auth",
    "PSAM_ReadFile", "ReadEF",     "ReaderReset",        "ReaderSet",     "ReloadPIN",
    "SICSEA",       "SMTypeSet",   "SelectPath",         "SetKeyToSM",    "VeriPIN",
    "WriteEF"};

}  // namespace

void ExportsCase()
{
    CardDll dll;
    if (!Checks::That(dll.Module() != nullptr, "TolvarICCard.dll loads"))
        return;
    for (int i = 0; i < 36; ++i) {
        void* const byName = dll.ByName(kExports[i]);
        Checks::That(byName != nullptr, std::string(kExports[i]) + " resolves by name");
        // For i = 0 this compares AccountLoad with ordinal 1; for i = 35 it compares WriteEF with
        // ordinal 36.
        Checks::That(byName == dll.ByOrdinal(i + 1),
                     std::string(kExports[i]) + " is ordinal " + std::to_string(i + 1));
        if (i > 0)
            Checks::That(std::strcmp(kExports[i - 1], kExports[i]) < 0, "names in order");
    }
    Checks::That(dll.ByName("TolvarSetOperatorUi") == dll.ByOrdinal(37),
                 "TolvarSetOperatorUi is ordinal 37");
    Checks::That(dll.ByName("TolvarVersion") == dll.ByOrdinal(38), "TolvarVersion is ordinal 38");
    Checks::That(dll.ByOrdinal(39) == nullptr, "nothing beyond ordinal 38");
    // These are the decorated __stdcall forms of a function with no argument bytes, with and
    // without the leading underscore.
    Checks::That(dll.ByName("OpenPort@0") == nullptr && dll.ByName("_OpenPort@0") == nullptr,
                 "no decorated names");

    const char* version = dll.Get<decltype(&::TolvarVersion)>("TolvarVersion")();
    Checks::That(version != nullptr && std::strlen(version) > 0, "TolvarVersion tells a version");

    // Calls of 0, 2 and 4 arguments return through the callee-pops convention
    // with the stack intact; each shows its one message.
    dll.RecordMessages(TOLVAR_ANSWER_OK);
    Checks::Equal(dll.Get<decltype(&::ClosePort)>("ClosePort")(), 0, "ClosePort without a port");
    char info[27] = {};
    Checks::Equal(dll.Get<decltype(&::GetResetInfo)>("GetResetInfo")("111111111111", info), 0,
                  "GetResetInfo without a port");
    Checks::Equal(dll.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                      "not an address", 6666, 1, 2),
                  0, "ConnectToHostByParm to no address");
    // The three messages arrive in call order, each of kind 0.
    Checks::Equal(Joined(dll.messages),
                  "0:没有需要关闭的端口! | 0:读卡器未初始化，请执行打开端口操作! | 0:无法连接加密机!",
                  "one message per failure");
}
