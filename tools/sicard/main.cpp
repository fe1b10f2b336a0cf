// sicard: a host program over the card library. It loads libTolvarICCard.so
// the way a counter application does, answers the library's messages and
// dialogs on the terminal, and calls the library's functions by name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CardLibrary.h"
#include "ExportTable.h"
#include "FunctionHelp.h"
#include "InputLine.h"
#include "TerminalFrontEnd.h"

namespace {

void Usage(std::FILE* out)
{
    std::fprintf(out,
        "usage: sicard [--lib PATH] COMMAND\n"
        "  version                  print the card library's version\n"
        "  list                     list the card functions and their arguments (name:kind)\n"
        "  help FUNCTION            what a card function does, its arguments and an example\n"
        "  call FUNCTION ARGS...    call one card function (outputs take a placeholder, e.g. -)\n"
        "  run                      read calls from standard input, one per line, in one\n"
        "                           session (the port and the connection stay open between\n"
        "                           lines): FUNCTION ARGS...; blank lines and # comments are\n"
        "                           skipped, \"echo TEXT\" prints TEXT, and \"!FUNCTION ARGS...\"\n"
        "                           is a call that must be refused\n"
        "  smoke                    load the library, print its version, check that it exports\n"
        "                           every card function and derive an issuing key\n"
        "Argument kinds: i int, s text (NULL for none), o text out, m text in/out,\n"
        "b bytes out, x 16 bytes as 32 hex digits, a answer to reset out.\n"
        "A call prints FUNCTION = result and, when it succeeded, its outputs by name.\n"
        "Questions and dialogs of the library are answered on standard input, one line each.\n"
        "Exit status: 0 when every call returned 1 (for \"!\" lines: 0); 1 when a call\n"
        "failed or a line could not be called; 2 for a usage error or a library that\n"
        "cannot be loaded.\n");
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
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
        std::fprintf(stderr, "unknown card function: %s (sicard list shows them)\n",
                     words[0].c_str());
        return -1;
    }
    return ExportTable::Call(library, *entry, {words.begin() + 1, words.end()}, stdout);
}

// Calls read from standard input; the answers to the library's questions
// and dialogs come from the same input, line by line.
int RunScript(const CardLibrary& library)
{
    std::string line;
    int failures = 0;
    while (InputLine::Read(stdin, line)) {
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "echo") {
            const std::size_t text = line.find_first_not_of(" \t", line.find("echo") + 4);
            std::printf("%s\n", text == std::string::npos ? "" : line.c_str() + text);
            continue;
        }
        // "!FUNCTION ...": the call is meant to be refused by the library.
        const bool refusal = words[0][0] == '!';
        if (refusal)
            words[0].erase(0, 1);
        if (words[0].empty()) {
            std::fprintf(stderr, "a \"!\" needs a card function after it\n");
            ++failures;
            continue;
        }
        const int result = CallByName(library, words);
        if (refusal ? result != 0 : result != 1)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int Smoke(const CardLibrary& library)
{
    std::printf("TolvarICCard %s\n", library.Get<const char* (TOLVAR_CALL*)()>("TolvarVersion")());
    int failures = 0;
    for (const auto& entry : ExportTable::All()) {
        if (library.Symbol(entry.name) == nullptr) {
            std::fprintf(stderr, "%s is not exported by the card library\n", entry.name);
            ++failures;
        }
    }
    std::printf("%zu card functions exported\n", ExportTable::All().size() - failures);
    if (CallByName(library, {"CreatPubKey", "1234567890123456", "01", "-"}) != 1)
        ++failures;
    return failures == 0 ? 0 : 1;
}

int ListFunctions()
{
    for (const auto& entry : ExportTable::All())
        std::printf("%-20s %s\n", entry.name,
                    *entry.kinds ? ExportTable::Signature(entry).c_str() : "(no arguments)");
    return 0;
}

// "help" alone prints the usage; "help FUNCTION" the function's help; more
// words are a usage error.
int Help(const std::vector<std::string>& args)
{
    if (args.size() == 1) {
        Usage(stdout);
        return 0;
    }
    if (args.size() > 2) {
        Usage(stderr);
        return 2;
    }
    if (FunctionHelp::Print(args[1], stdout))
        return 0;
    std::fprintf(stderr, "unknown card function: %s (sicard list shows them)\n",
                 args[1].c_str());
    return 2;
}

// True when the library loaded and is the card library; otherwise says why.
bool IsCardLibrary(const CardLibrary& library, const std::string& libraryPath)
{
    if (!library.Loaded()) {
        std::fprintf(stderr, "cannot load the card library %s: %s\n", libraryPath.c_str(),
                     library.Error().c_str());
        return false;
    }
    if (library.Symbol("TolvarVersion") == nullptr || library.Symbol("TolvarSetOperatorUi") == nullptr) {
        std::fprintf(stderr, "%s is not the card library: it lacks TolvarVersion or "
                     "TolvarSetOperatorUi\n", libraryPath.c_str());
        return false;
    }
    return true;
}

// The commands that call into the library: it is loaded, its questions
// and dialogs are routed, then the command runs.
int RunOnLibrary(const std::string& libraryPath, const std::vector<std::string>& args)
{
    CardLibrary library(libraryPath);
    if (!IsCardLibrary(library, libraryPath))
        return 2;
    // Questions and dialogs are answered on the terminal unless SICARD_UI
    // asks for the library's own windows.
    TerminalFrontEnd terminal(stdin, stdout);
    const TolvarOperatorUi callbacks = terminal.Callbacks();
    const char* ui = std::getenv("SICARD_UI");
    if (ui == nullptr || std::strcmp(ui, "desktop") != 0)
        library.Get<int (TOLVAR_CALL*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(&callbacks);

    const std::string& command = args[0];
    if (command == "version") {
        std::printf("%s\n", library.Get<const char* (TOLVAR_CALL*)()>("TolvarVersion")());
        return 0;
    }
    if (command == "call" && args.size() >= 2)
        return CallByName(library, {args.begin() + 1, args.end()}) == 1 ? 0 : 1;
    if (command == "run")
        return RunScript(library);
    if (command == "smoke")
        return Smoke(library);
    Usage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Lines of output reach a pipe in the order they were written, among the
    // messages on standard error.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string libraryPath = CardLibrary::DefaultPath();
    if (args.size() >= 2 && args[0] == "--lib") {
        libraryPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        Usage(stderr);
        return 2;
    }
    if (args[0] == "-h" || args[0] == "--help") {
        Usage(stdout);
        return 0;
    }
    if (args[0] == "list")
        return ListFunctions();
    if (args[0] == "help")
        return Help(args);
    return RunOnLibrary(libraryPath, args);
}
