// A second host process for the tests: loads the card library and calls
// OpenPort once with the environment it inherited. Exit status: the
// result of OpenPort (0 or 1), or 2 when the library cannot be loaded.
#include <dlfcn.h>

#include <cstdio>

int main()
{
    void* library = dlopen(SICARD_LIB_DIR "/libTolvarICCard.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto openPort = reinterpret_cast<int (*)()>(dlsym(library, "OpenPort"));
    const int result = openPort != nullptr ? openPort() : 2;
    dlclose(library);
    return result;
}
