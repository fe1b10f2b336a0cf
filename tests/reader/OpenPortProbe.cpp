// A second host process for the tests: loads the card library (the one
// built, or the file named by the first argument) and calls OpenPort once
// with the environment it inherited. With "callbacks" as the second
// argument it registers a front end that prints each message on standard
// output as "message: <text>". Exit status: the result of OpenPort (0 or
// 1), or 2 when the library cannot be loaded.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "TolvarICCard.h"

namespace {

int PrintMessage(void*, int, const char* text)
{
    std::printf("message: %s\n", text);
    return TOLVAR_ANSWER_OK;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : SICARD_LIB_DIR "/libTolvarICCard.so";
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "callbacks") == 0) {
        auto setUi = reinterpret_cast<int (*)(const TolvarOperatorUi*)>(
            dlsym(library, "TolvarSetOperatorUi"));
        const TolvarOperatorUi ui{nullptr, PrintMessage, nullptr, nullptr};
        if (setUi == nullptr || setUi(&ui) != 1)
            return 2;
    }
    auto openPort = reinterpret_cast<int (*)()>(dlsym(library, "OpenPort"));
    const int result = openPort != nullptr ? openPort() : 2;
    std::fflush(stdout);
    dlclose(library);
    return result;
}
