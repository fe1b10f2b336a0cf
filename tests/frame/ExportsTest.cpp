// The dynamic symbol table of the card library holds the 36 card functions
// and the host-integration API, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> symbols;
    // The single quotes keep a library path with spaces intact for the shell.
    std::istringstream lines(ToolRun("nm -D --defined-only '" + library + "'").output);
    for (std::string text; std::getline(lines, text);) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // The symbol name is the last space-separated field, so "0000000000001234 T AccountLoad"
        // gives "AccountLoad". A trailing carriage return is removed first.
        const auto space = text.rfind(' ');
        symbols.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    return symbols;
}

TEST(Exports, ExactlyTheCardFunctionsAndTheHostApi)
{
    const std::set<std::string> expected = {
        "AccountLoad", "AllAuth", "AppBlock", "ChangePIN", "ClearAuth", "ClearCard",
        "CloseConnect", "ClosePort", "ConnectToHost", "ConnectToHostByParm", "Consume",
        "CreatPubKey", "CreateDF", "CreateED", "CreateEF", "CreateResetFile", "GetBalance",
        "GetKeyFromSM", "GetResetInfo", "INUnblock", "InitCard", "InsertMKey", "LoadKey",
        "OpenPort", "PSAM_External_Auth", "PSAM_ReadFile", "ReadEF", "ReaderReset", "ReaderSet",
        "ReloadPIN", "SICSEA", "SMTypeSet", "SelectPath", "SetKeyToSM", "VeriPIN", "WriteEF",
        "TolvarSetOperatorUi", "TolvarVersion"};
    // 36 card functions plus the two host-API names. The count catches a duplicate in the list,
    // which the set would otherwise merge silently.
    ASSERT_EQ(expected.size(), 38u);
    // Set equality fails on an extra export as well as on a missing one.
    EXPECT_EQ(DefinedDynamicSymbols(std::string(SICARD_LIB_DIR) + "/libTolvarICCard.so"),
              expected);
}

}  // namespace
