// sicard-sim: creates and shows simulated card images.
//
//   sicard-sim new --family F [options] FILE
//   sicard-sim show [--keys] [--json] FILE
//   sicard-sim families

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CardFactory.h"
#include "CardImageJson.h"
#include "ImagePrinter.h"
#include "ImageStore.h"
#include "KeySet.h"
#include "SchemeKeys.h"
#include "text/HexText.h"

namespace {

// Printed after a parse error and for help; its list of families and options is text only and is
// not checked against the parser.
constexpr const char* kUsage =
    "usage:\n"
    "  sicard-sim new --family FAMILY [options] FILE   create a card image\n"
    "  sicard-sim show [--keys] [--json] FILE          show a card image\n"
    "  sicard-sim families                             list the families and their ATRs\n"
    "\n"
    "families: watchdata mingwah cret11 cret12 tecsun0081 tecsun8649 memory psam\n"
    "options of new:\n"
    "  --serial HEX12        serial number (12 hex digits), part of the ATR\n"
    "  --layout L            CPU cards: blank (no file system), mf (default), sample,\n"
    "                        purse (an issued purse application DF01 with its keys)\n"
    "  --atr HEX             use this answer to reset instead of the family's\n"
    "  --terminal HEX12      PSAM: terminal number in file 0016 (default 000000000001)\n"
    "  --memory HEX          memory card: contents from address 0 (rest FF)\n"
    "  --memory-size N       memory card: size in bytes (default 1024)\n"
    "  --code HHHH           memory card: security code (default FFFF)\n"
    "  --initial-key HEX32   user cards: the key the blank card answers to (Mingwah cards\n"
    "                        have none unless given; the others their family's key)\n"
    "  --div-data HEX16      purse layout: the card's keys from the key set, diversified\n"
    "                        with this diversification data\n"
    "  --keys T=HEX32,...    purse layout: application keys by type (EXK DPK DTK IRK PUK\n"
    "                        STK DLK), replacing those of --div-data\n"
    "  --pin HEX             purse layout: the PIN, 2 to 12 digits (default 123456)\n"
    "  --balance HEX         purse layout: the opening balance, 1 to 8 hex digits\n"
    "  --keyset FILE         the key set for --div-data and the PSAM's keys (default: the\n"
    "                        scheme's key set)\n"
    "  --force               replace an existing file\n"
    "options of show:\n"
    "  --keys                show key values and the memory card's code\n"
    "  --json                print the image as JSON (key values masked unless --keys)\n";

// Every failure path returns this 1 as the process exit status.
int Fail(const std::string& message)
{
    std::cerr << "sicard-sim: " << message << "\n";
    return 1;
}

// Options of the form --name value and flags --name; the last plain
// argument is the file.
struct Arguments {
    // Options given more than once keep the last value.
    std::map<std::string, std::string> values;
    // Holds only flags that were present, so an absent flag reads false through operator[].
    std::map<std::string, bool> flags;
    std::vector<std::string> plain;
};

// Accepts each name only if it appears in `valued` or `flags`. Any other "--" argument, or a
// valued option at the end with no value, fails with a message in `error`.
std::optional<Arguments> Parse(int argc, char** argv, const std::vector<std::string>& valued,
                               const std::vector<std::string>& flags, std::string& error)
{
    Arguments args;
    // Starts at 2 because argv[1] is the command word.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Any argument not starting with "--" is plain, so a value that itself begins with "--"
        // must follow its option.
        if (arg.rfind("--", 0) != 0) {
            args.plain.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(2);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            args.flags[name] = true;
        } else if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            args.values[name] = argv[++i];
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // Zero or several plain arguments are refused, so callers may use plain.front().
    if (args.plain.size() != 1) {
        error = "name exactly one card image file";
        return std::nullopt;
    }
    return args;
}

std::optional<sim::Bytes> HexOption(const Arguments& args, const std::string& name,
                                    std::string& error)
{
    auto found = args.values.find(name);
    if (found == args.values.end()) {
        // An absent option yields empty bytes rather than an error; callers treat empty as not
        // given.
        return sim::Bytes{};
    }
    auto bytes = HexText::ToBytes(found->second);
    if (!bytes) {
        error = "--" + name + " takes hex digits, two per byte";
        return std::nullopt;
    }
    return bytes;
}

// Uses --keyset when present, otherwise the key set's default path.
std::optional<keyset::KeySet> LoadKeySet(const Arguments& args, std::string& error)
{
    const auto given = args.values.find("keyset");
    const std::string path =
        given == args.values.end() ? keyset::KeySet::DefaultPath() : given->second;
    std::string reason;
    auto keys = keyset::KeySet::Load(path, &reason);
    if (!keys) {
        error = "cannot read the key set " + path + ": " + reason;
    }
    return keys;
}

// "DLK=hex,DPK=hex": keys by type, replacing those already in `keys`.
std::string ParseKeys(const std::string& text, std::vector<sim::CardKey>& keys)
{
    // Items are split on commas; each one must be TYPE=HEX.
    std::size_t at = 0;
    // The `<=` also parses the empty piece after a trailing comma, or an empty text, and both fail
    // the type check.
    while (at <= text.size()) {
        // With no further comma, find gives npos and min clamps it to the end of the text.
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        const std::size_t equals = item.find('=');
        const auto type = sim::CardKey::TypeFromCode(item.substr(0, std::min(equals, item.size())));
        const auto value = equals == std::string::npos ? std::nullopt
                                                       : HexText::ToBytes(item.substr(equals + 1));
        // Only 16-byte values (32 hex digits) are accepted, and PIN is refused as a type.
        if (!type || *type == sim::KeyType::Pin || !value || value->size() != 16) {
            return "--keys takes TYPE=32 hex digits, comma-separated (EXK DPK DTK IRK PUK STK "
                   "DLK)";
        }
        // Drops any key of the same type first, so a later item or an explicit --keys overrides
        // one already held. For example, "DPK=…,DPK=…" keeps the second.
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const sim::CardKey& k) { return k.type == *type; }),
                   keys.end());
        sim::CardKey key;
        key.type = *type;
        key.value = *value;
        keys.push_back(std::move(key));
        at = end + 1;
    }
    return {};
}

// The key-set options: the PSAM's keys, and the purse layout's keys, PIN
// and balance. Gives a message when an option is malformed.
std::string SchemeOptions(const Arguments& args, sim::NewCardOptions& options)
{
    std::string error;
    // A PSAM always loads the key set, whether or not --keyset was given.
    if (options.family == sim::CardFamily::Psam) {
        auto keys = LoadKeySet(args, error);
        if (!keys) {
            return error;
        }
        options.psamKeys = SchemeKeys::PsamKeys(*keys);
    }
    if (args.values.count("div-data")) {
        auto divData = HexText::ToBytes(args.values.at("div-data"));
        if (!divData || divData->size() != 8) {
            return "--div-data takes 16 hex digits";
        }
        // Loaded again here; a PSAM given --div-data reads the key set twice.
        auto keys = LoadKeySet(args, error);
        if (!keys) {
            return error;
        }
        options.applicationKeys = SchemeKeys::CardKeys(*keys, *divData);
    }
    // Parsed after --div-data so that its keys replace the diversified ones of the same type.
    if (args.values.count("keys")) {
        if (const std::string problem = ParseKeys(args.values.at("keys"), options.applicationKeys);
            !problem.empty()) {
            return problem;
        }
    }
    // Checked only after both sources have been applied, so either one alone satisfies the purse
    // layout.
    if (options.layout == "purse" && options.applicationKeys.empty()) {
        return "the purse layout needs --div-data or --keys";
    }
    if (args.values.count("pin")) {
        const std::string& pin = args.values.at("pin");
        auto bytes = HexText::ToBytes(pin);
        // 1 to 6 bytes, so "12" through "123456789012" pass; an odd count fails in ToBytes.
        if (!bytes || bytes->empty() || bytes->size() > 6) {
            return "--pin takes 2 to 12 hex digits, an even count";
        }
        options.pin = *bytes;
    }
    if (args.values.count("balance")) {
        const std::string& text = args.values.at("balance");
        // The checks keep stoul from throwing, and 8 hex digits always fit in 32 bits. For
        // example, "FFFFFFFF" is 4294967295.
        if (text.empty() || text.size() > 8 ||
            text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            return "--balance takes 1 to 8 hex digits: " + text;
        }
        options.balance = std::uint32_t(std::stoul(text, nullptr, 16));
    }
    return {};
}

// The family, and the layout where the family has a choice of layouts.
std::string FamilyOptions(Arguments& args, sim::NewCardOptions& options)
{
    if (!args.values.count("family")) {
        return "new needs --family";
    }
    // operator[] is safe here because the key was just found to exist.
    auto family = sim::CardFamilies::FromName(args.values["family"]);
    if (!family) {
        return "unknown family " + args.values["family"];
    }
    options.family = *family;
    // operator[] inserts an empty string when --serial is absent, so options.serial is empty and
    // the family's default stands.
    options.serial = args.values["serial"];
    if (args.values.count("layout")) {
        // Memory cards and the PSAM have one fixed make-up: a layout given
        // for them would be silently ignored, so it is refused.
        if (options.family == sim::CardFamily::Memory || options.family == sim::CardFamily::Psam) {
            return "--layout is for CPU user cards; a " + args.values["family"] +
                   " card has a fixed layout";
        }
        options.layout = args.values["layout"];
    }
    return {};
}

// What the card holds: its answer to reset, the hex contents, the scheme's
// keys and the memory size.
std::string ContentOptions(Arguments& args, sim::NewCardOptions& options)
{
    std::string error;
    if (args.values.count("atr")) {
        // The ATR is set only when given, so otherwise the family's own ATR stays.
        auto atr = HexOption(args, "atr", error);
        if (!atr) {
            return error;
        }
        options.atr = *atr;
    }
    // All four are parsed before any is checked. When several are malformed, `error` holds the
    // message of the last one.
    auto terminal = HexOption(args, "terminal", error);
    auto memory = HexOption(args, "memory", error);
    auto code = HexOption(args, "code", error);
    auto initialKey = HexOption(args, "initial-key", error);
    if (!terminal || !memory || !code || !initialKey) {
        return error;
    }
    // Runs after FamilyOptions has set family and layout, which SchemeOptions tests.
    if (std::string problem = SchemeOptions(args, options); !problem.empty()) {
        return problem;
    }
    options.initialKey = *initialKey;
    options.terminal = *terminal;
    options.memory = *memory;
    options.code = *code;
    if (args.values.count("memory-size")) {
        const std::string& text = args.values["memory-size"];
        // At most 6 decimal digits, so stoul cannot overflow (largest is 999999).
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
            return "--memory-size takes a number of bytes: " + text;
        }
        options.memorySize = std::stoul(text);
    }
    return {};
}

int New(int argc, char** argv)
{
    std::string error;
    auto args = Parse(argc, argv,
                      {"family", "serial", "layout", "atr", "terminal", "memory", "memory-size",
                       "code", "initial-key", "div-data", "keys", "pin", "balance", "keyset"},
                      {"force"}, error);
    if (!args) {
        return Fail(error + "\n" + kUsage);
    }
    sim::NewCardOptions options;
    // Family and layout must come first, because ContentOptions depends on them.
    if (std::string problem = FamilyOptions(*args, options); !problem.empty()) {
        return Fail(problem);
    }
    // SchemeKeys::PsamKeys reports a bad key set by throwing ImageError, so it is caught here.
    try {
        if (std::string problem = ContentOptions(*args, options); !problem.empty()) {
            return Fail(problem);
        }
    } catch (const sim::ImageError& e) {
        return Fail(e.what());
    }
    const std::string& file = args->plain.front();
    struct stat info {};
    // The existence check is skipped with --force, and the file is then overwritten by Save.
    if (!args->flags["force"] && ::stat(file.c_str(), &info) == 0) {
        return Fail(file + " exists; add --force to replace it");
    }
    try {
        const sim::CardImage image = sim::CardFactory::Create(options);
        sim::ImageStore::Save(file, image);
        std::cout << "created " << sim::CardFamilies::Name(image.family) << " card " << file
                  << "\n";
    } catch (const sim::ImageError& e) {
        return Fail(e.what());
    }
    return 0;
}

// "show" takes only flags, so any valued option is reported as unknown.
int Show(int argc, char** argv)
{
    std::string error;
    auto args = Parse(argc, argv, {}, {"keys", "json"}, error);
    if (!args) {
        return Fail(error + "\n" + kUsage);
    }
    try {
        const sim::CardImage image = sim::ImageStore::Load(args->plain.front());
        if (args->flags["json"]) {
            // The second argument masks key values unless --keys was given.
            std::cout << sim::CardImageJson::ToJson(image, !args->flags["keys"]).dump(2) << "\n";
        } else {
            ImagePrinter(args->flags["keys"]).Print(image, std::cout);
        }
    } catch (const sim::ImageError& e) {
        return Fail(e.what());
    }
    return 0;
}

int Families()
{
    for (sim::CardFamily family : sim::CardFamilies::All()) {
        // Each family's ATR is built from its default serial; an empty result prints as "?".
        const auto atr =
            sim::CardFamilies::DefaultAtr(family, sim::CardFamilies::DefaultSerial(family));
        const sim::AtrReading reading = sim::CardFamilies::Expected(family);
        std::cout << sim::CardFamilies::Name(family) << "  ATR "
                  << (atr ? HexText::FromBytes(*atr) : "?") << "  reads as "
                  << (reading.driver.empty() ? "no COS" : reading.driver + " " + reading.cos)
                  << "\n";
    }
    return 0;
}

int Run(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "new") {
        return New(argc, argv);
    }
    if (command == "show") {
        return Show(argc, argv);
    }
    // "families" with any further argument falls through to the usage error.
    if (command == "families" && argc == 2) {
        return Families();
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // Also reached for an unknown command word, with the same message.
    return Fail("no command given\n" + std::string(kUsage));
}

}  // namespace

int main(int argc, char** argv)
{
    // Every fault the commands know is reported by them; this keeps anything
    // else from aborting the program. The exception's own text is not shown:
    // it may quote an image's contents.
    try {
        // Run returns the exit status: 0 on success, 1 from Fail.
        return Run(argc, argv);
    } catch (const std::exception&) {
        return Fail("the command failed unexpectedly");
    }
}
