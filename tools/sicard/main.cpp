// sicard: a host program over the card library. It loads libTolvarICCard.so
// the way a counter application does, answers the library's messages and
// dialogs on the terminal, and calls the library's functions by name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CardLibrary.h"
#include "ExportTable.h"
#include "TerminalFrontEnd.h"

namespace {

void Usage()
{
    std::printf(
        "usage: sicard [--lib PATH] COMMAND\n"
        "  version                  print the card library's version\n"
        "  list                     list the card functions and their argument kinds\n"
        "  call FUNCTION ARGS...    call one card function (outputs take a placeholder, e.g. -)\n"
        "  run                      read calls from standard input, one per line:\n"
        "                           FUNCTION ARGS... (blank lines and # comments skipped)\n"
        "  smoke                    load the library, print its version and make a few calls\n"
        "Argument kinds: i int, s text (NULL for none), o text out, m text in/out,\n"
        "b bytes out, x 16 bytes as 32 hex digits, a answer to reset out.\n");
}

std::vector<std::string> Words(const char* line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

int CallByName(const CardLibrary& library, const std::vector<std::string>& words)
{
    const ExportTable::Export* entry = ExportTable::Find(words[0]);
    if (entry == nullptr) {
        std::fprintf(stderr, "unknown card function: %s\n", words[0].c_str());
        return -1;
    }
    return ExportTable::Call(library, *entry, {words.begin() + 1, words.end()}, stdout);
}

// Calls read from standard input; the answers to the library's questions
// and dialogs come from the same input, line by line.
int RunScript(const CardLibrary& library)
{
    char line[2048];
    int failures = 0;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        if (CallByName(library, words) != 1)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int Smoke(const CardLibrary& library)
{
    std::printf("TolvarICCard %s\n", library.Get<const char* (TOLVAR_CALL*)()>("TolvarVersion")());
    const std::vector<std::vector<std::string>> calls = {
        {"CreateDF", "0", "NULL", "3F00", "7378312E73682E", "51"},
        {"GetResetInfo", "111111111111", "-"},
        {"ClosePort"},
        {"CloseConnect"},
    };
    for (const auto& call : calls)
        CallByName(library, call);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string libraryPath = CardLibrary::DefaultPath(argv[0]);
    if (args.size() >= 2 && args[0] == "--lib") {
        libraryPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        Usage();
        return args.empty() ? 2 : 0;
    }

    CardLibrary library(libraryPath);
    if (!library.Loaded()) {
        std::fprintf(stderr, "cannot load the card library %s: %s\n", libraryPath.c_str(),
                     library.Error().c_str());
        return 2;
    }
    TerminalFrontEnd terminal(stdin, stdout);
    const TolvarOperatorUi callbacks = terminal.Callbacks();
    library.Get<int (TOLVAR_CALL*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(&callbacks);

    const std::string& command = args[0];
    if (command == "version") {
        std::printf("%s\n", library.Get<const char* (TOLVAR_CALL*)()>("TolvarVersion")());
        return 0;
    }
    if (command == "list") {
        for (const auto& entry : ExportTable::All())
            std::printf("%-20s %s\n", entry.name, entry.kinds);
        return 0;
    }
    if (command == "call" && args.size() >= 2)
        return CallByName(library, {args.begin() + 1, args.end()}) == 1 ? 0 : 1;
    if (command == "run")
        return RunScript(library);
    if (command == "smoke")
        return Smoke(library);
    Usage();
    return 2;
}
