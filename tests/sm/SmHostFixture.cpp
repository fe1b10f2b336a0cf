/*
 * Wraps the card library's exported functions, each looked up by name in the loaded library on
 * every call, and gives them a fresh folder through two environment variables. Helpers write and
 * read the settings file's SM section directly and collect the messages the library showed through
 * its callbacks. Messages checks those messages against the log file the library wrote, so every
 * test that asks for messages also checks the log.
 */
#include "SmHostFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Oracle.h"

// Members are built in declaration order: dir first, so dir.File is usable here, and library last,
// after both variables are set.
SmHostFixture::SmHostFixture()
    : ini("SICARD_INI", dir.File("SiCard.ini")),
      log("SICARD_MESSAGE_LOG", dir.File("messages.log"))
{
}

int SmHostFixture::ConnectToHost() { return library.Get<int (*)()>("ConnectToHost")(); }

int SmHostFixture::ConnectByParm(int port, int smType, int mode, const char* ip)
{
    // The export takes the IP first. The wrapper puts it last so that it can default to loopback.
    return library.Get<int (*)(const char*, int, int, int)>("ConnectToHostByParm")(ip, port, smType,
                                                                                  mode);
}

int SmHostFixture::CloseConnect() { return library.Get<int (*)()>("CloseConnect")(); }

int SmHostFixture::SMTypeSet() { return library.Get<int (*)()>("SMTypeSet")(); }

int SmHostFixture::GetKeyFromSM(const char* lengthCode, const char* keyIndex, const char* div1,
                                const char* div2, char* keyOut)
{
    using Fn = int (*)(const char*, const char*, const char*, const char*, char*);
    return library.Get<Fn>("GetKeyFromSM")(lengthCode, keyIndex, div1, div2, keyOut);
}

int SmHostFixture::SetKeyToSM(const char* ikIndex, const char* aCardCode)
{
    return library.Get<int (*)(const char*, const char*)>("SetKeyToSM")(ikIndex, aCardCode);
}

std::vector<std::string> SmHostFixture::Messages() const
{
    std::vector<std::string> shown;
    for (const auto& message : library.messages)
        shown.push_back(message.text);
    std::vector<std::string> logged;
    std::ifstream in(dir.File("messages.log"));
    std::string line;
    while (std::getline(in, line))
        logged.push_back(line.substr(line.find('\t') + 1));
    // A mismatch fails the test without stopping it, and the shown texts are returned either way.
    EXPECT_EQ(logged, shown) << "the message log differs from the messages shown";
    return shown;
}

void SmHostFixture::ForgetMessages()
{
    library.messages.clear();
    // Removing a log file that does not exist just fails quietly, which is fine here.
    std::remove(dir.File("messages.log").c_str());
}

void SmHostFixture::WriteIni(const std::string& content) const
{
    // Replaces the whole file with `content`.
    std::ofstream(dir.File("SiCard.ini")) << content;
}

bool SmHostFixture::IniExists() const { return std::ifstream(dir.File("SiCard.ini")).good(); }

std::string SmHostFixture::IniValue(const std::string& key) const
{
    std::ifstream in(dir.File("SiCard.ini"));
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Any line starting with '[' opens a section, and only the exact line "[SM]" counts.
        // Matching the prefix "KEY=" keeps IP from matching a longer key such as IPX. The first
        // match wins, the value is returned untrimmed, and an empty value looks the same as an
        // absent key.
        if (!line.empty() && line[0] == '[')
            inSection = line == "[SM]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

std::string SmHostFixture::IkSettings(char index)
{
    const std::string value = oracle::IkUnderLinkKey(index);
    return std::string("[SM]\nIKINDEX=") + index + "\nIKLENGTH=32\nIKVALUE=" + value + "\n";
}

TolvarSmDialog SmHostFixture::DialogAnswer(int modeIndex, int modelIndex,
                                           std::array<int, 4> address, const char* port)
{
    // Value-initialised, so every field not set below is zero or null.
    TolvarSmDialog answer{};
    answer.modeIndex = modeIndex;
    answer.modelIndex = modelIndex;
    for (int i = 0; i < 4; ++i)
        answer.addressFields[i] = address[static_cast<std::size_t>(i)];
    // snprintf cuts the port text to fit portText and always ends it with a NUL.
    std::snprintf(answer.portText, sizeof answer.portText, "%s", port);
    return answer;
}
