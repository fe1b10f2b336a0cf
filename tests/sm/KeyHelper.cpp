// sm_key_helper: a separate host process for the tests. Loads the card
// library, connects straight to a "五十六所" machine on 127.0.0.1 and asks
// for one key; prints the result and the key. Messages reach
// SICARD_MESSAGE_LOG through the headless front end.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: sm_key_helper PORT LENGTHCODE KEYINDEX DIVDATA\n");
        return 2;
    }
    const std::string path = std::string(SICARD_LIB_DIR) + "/libTolvarICCard.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto connect = reinterpret_cast<int (*)(const char*, int, int, int)>(
        dlsym(library, "ConnectToHostByParm"));
    auto getKey = reinterpret_cast<int (*)(const char*, const char*, const char*, const char*, char*)>(
        dlsym(library, "GetKeyFromSM"));
    char key[64] = {};
    const int result = connect("127.0.0.1", std::atoi(argv[1]), 2, 2) == 1 &&
                       getKey(argv[2], argv[3], argv[4], nullptr, key) == 1;
    std::printf("%d %s\n", result, key);
    dlclose(library);
    return 0;
}
