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
#include "text/HexText.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  sicard-sim new --family FAMILY [options] FILE   create a card image\n"
    "  sicard-sim show [--keys] [--json] FILE          show a card image\n"
    "  sicard-sim families                             list the families and their ATRs\n"
    "\n"
    "families: watchdata mingwah cret11 cret12 tecsun0081 tecsun8649 memory psam\n"
    "options of new:\n"
    "  --serial HEX12        serial number (12 hex digits), part of the ATR\n"
    "  --layout L            CPU cards: blank (no file system), mf (default), sample\n"
    "  --atr HEX             use this answer to reset instead of the family's\n"
    "  --terminal HEX12      PSAM: terminal number in file 0016 (default 000000000001)\n"
    "  --memory HEX          memory card: contents from address 0 (rest FF)\n"
    "  --memory-size N       memory card: size in bytes (default 1024)\n"
    "  --code HHHH           memory card: security code (default FFFF)\n"
    "  --initial-key HEX32   user cards: the key the blank card answers to (Mingwah cards\n"
    "                        have none unless given; the others their family's key)\n"
    "  --force               replace an existing file\n"
    "options of show:\n"
    "  --keys                show key values and the memory card's code\n"
    "  --json                print the image as JSON (key values masked unless --keys)\n";

int Fail(const std::string& message)
{
    std::cerr << "sicard-sim: " << message << "\n";
    return 1;
}

// Options of the form --name value and flags --name; the last plain
// argument is the file.
struct Arguments {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> plain;
};

std::optional<Arguments> Parse(int argc, char** argv, const std::vector<std::string>& valued,
                               const std::vector<std::string>& flags, std::string& error)
{
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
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
        return sim::Bytes{};
    }
    auto bytes = HexText::ToBytes(found->second);
    if (!bytes) {
        error = "--" + name + " takes hex digits, two per byte: " + found->second;
        return std::nullopt;
    }
    return bytes;
}

int New(int argc, char** argv)
{
    std::string error;
    auto args = Parse(argc, argv,
                      {"family", "serial", "layout", "atr", "terminal", "memory", "memory-size",
                       "code", "initial-key"},
                      {"force"}, error);
    if (!args) {
        return Fail(error + "\n" + kUsage);
    }
    sim::NewCardOptions options;
    if (!args->values.count("family")) {
        return Fail("new needs --family");
    }
    auto family = sim::CardFamilies::FromName(args->values["family"]);
    if (!family) {
        return Fail("unknown family " + args->values["family"]);
    }
    options.family = *family;
    options.serial = args->values["serial"];
    if (args->values.count("layout")) {
        options.layout = args->values["layout"];
    }
    if (args->values.count("atr")) {
        auto atr = HexOption(*args, "atr", error);
        if (!atr) {
            return Fail(error);
        }
        options.atr = *atr;
    }
    auto terminal = HexOption(*args, "terminal", error);
    auto memory = HexOption(*args, "memory", error);
    auto code = HexOption(*args, "code", error);
    auto initialKey = HexOption(*args, "initial-key", error);
    if (!terminal || !memory || !code || !initialKey) {
        return Fail(error);
    }
    options.initialKey = *initialKey;
    options.terminal = *terminal;
    options.memory = *memory;
    options.code = *code;
    if (args->values.count("memory-size")) {
        const std::string& text = args->values["memory-size"];
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
            return Fail("--memory-size takes a number of bytes: " + text);
        }
        options.memorySize = std::stoul(text);
    }
    const std::string& file = args->plain.front();
    struct stat info {};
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

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "new") {
        return New(argc, argv);
    }
    if (command == "show") {
        return Show(argc, argv);
    }
    if (command == "families" && argc == 2) {
        return Families();
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    return Fail("no command given\n" + std::string(kUsage));
}
