// The settings-file parser: the input is the file, then the library reads
// the keys it uses and writes one back, as the settings flows do.
//
// Checked beyond "no crash": after a write the key reads back as written,
// and every other key the library reads keeps its value.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzInput.h"
#include "platform/PrivateProfile.h"

namespace {

struct Key {
    const char* section;
    const char* name;
};

const Key kKeys[] = {{"READER", "PORT"}, {"READER", "READERTYPE"}, {"SM", "IP"},
                     {"SM", "PORT"},     {"SM", "SMTYPE"},         {"SM", "MODE"},
                     {"SM", "IKINDEX"},  {"SM", "IKLENGTH"},       {"SM", "IKVALUE"},
                     {"reader", "port"}, {"Sm", "IkValue"}};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

const char* const kValues[] = {"COM1", "1", "127.0.0.1", "6666", "-2147483649",
                               "0123456789ABCDEF0123456789ABCDEF", "", "a=b", " ; x "};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

// A default no file holds, to tell an absent key from an empty one.
const char kAbsent[] = "\x01" "absent";

void Fail(const Key& key, const std::string& expected, const std::string& found)
{
    std::fprintf(stderr, "settings file: [%s] %s reads \"%s\", expected \"%s\"\n", key.section,
                 key.name, found.c_str(), expected.c_str());
    std::abort();
}

std::vector<std::string> ReadAll(const platform::PrivateProfile& profile)
{
    std::vector<std::string> values;
    for (const Key& key : kKeys) {
        values.push_back(profile.GetString(key.section, key.name, kAbsent, 300));
        (void)profile.GetInt(key.section, key.name, -1);
    }
    return values;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzEnvironment::Folder() + "/SiCard.ini";
    FuzzInput input(data, size);
    const Key& written = kKeys[input.Byte() % kKeyCount];
    const std::string value = kValues[input.Byte() % kValueCount];
    const auto file = input.Rest();
    FuzzEnvironment::WriteFile(path, std::string(file.begin(), file.end()));

    const platform::PrivateProfile profile(path);
    const std::vector<std::string> before = ReadAll(profile);
    if (!profile.WriteString(written.section, written.name, value))
        return 0;  // the folder is ours; a refused write is still worth the reads
    const std::vector<std::string> after = ReadAll(profile);

    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key& key = kKeys[i];
        const bool same = SameName(key.section, written.section) && SameName(key.name, written.name);
        const std::string expected = same ? Trimmed(value) : before[i];
        if (after[i] != expected)
            Fail(key, expected, after[i]);
    }
    return 0;
}
