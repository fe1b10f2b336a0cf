#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "SmSimulator.h"
#include "TempDir.h"

// The card library loaded as a host loads it, with its settings file and
// message log in a fresh folder, talking to the operator through scripted
// callbacks.
class SmHostFixture : public ::testing::Test {
protected:
    SmHostFixture();

    int ConnectToHost();
    int ConnectByParm(int port, int smType, int mode, const char* ip = "127.0.0.1");
    int CloseConnect();
    int SMTypeSet();
    int GetKeyFromSM(const char* lengthCode, const char* keyIndex, const char* div1,
                     const char* div2, char* keyOut);
    int SetKeyToSM(const char* ikIndex, const char* aCardCode);

    // The texts of the messages shown, in order; checked against the
    // message log, which must hold the same texts.
    std::vector<std::string> Messages() const;
    // Starts the record of messages afresh.
    void ForgetMessages();
    void WriteIni(const std::string& content) const;
    bool IniExists() const;
    // The value of KEY in section SM of the settings file ("" when absent).
    std::string IniValue(const std::string& key) const;
    // IKINDEX, IKLENGTH and IKVALUE of a direct "五十六所" link for the key
    // set's IK of `index`, encrypted under the link key as a machine hands it out.
    static std::string IkSettings(char index);

    static TolvarSmDialog DialogAnswer(int modeIndex, int modelIndex,
                                       std::array<int, 4> address, const char* port);

    TempDir dir;
    ScopedEnv ini;
    ScopedEnv log;
    HostLibrary library;
};

// Message texts of the link.
namespace sm_text {
inline constexpr const char* kMacFailed = "MAC验证失败！";
inline constexpr const char* kIniRead = "读INI文件失败！";
inline constexpr const char* kNotConnected = "没有连接!";
inline constexpr const char* kSettingsWrong = "INI文件中的设置错误或读取INI文件出错!";
inline constexpr const char* kAskACard = "请确认加密机是否插入A卡？";
inline constexpr const char* kIkFetch = "从前置机取IK数据失败，请检查前置机是否添加本机IP地址!";
}  // namespace sm_text
