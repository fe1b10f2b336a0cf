// sicard-smsim: the security-module simulator. Plays a "三零所" or a
// "五十六所" encryption machine, or a front-end host in front of a
// "五十六所" machine, on 127.0.0.1, with the keys of the scheme's key set.
#include <csignal>
#include <cstdio>
#include <string>

#include "KeySet.h"
#include "SimOptions.h"
#include "SimServer.h"

int main(int argc, char** argv)
{
    // Asked-for help goes to standard output and is no error.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(smsim::SimOptions::Usage(), stdout);
            return 0;
        }
    }
    smsim::SimOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        if (!error.empty())
            std::fprintf(stderr, "sicard-smsim: %s\n", error.c_str());
        std::fputs(smsim::SimOptions::Usage(), stderr);
        return 2;
    }
    const std::string path =
        options.keySetPath.empty() ? keyset::KeySet::DefaultPath() : options.keySetPath;
    auto keys = keyset::KeySet::Load(path, &error);
    if (!keys) {
        std::fprintf(stderr, "sicard-smsim: key set %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);

    smsim::SimServer server(options, std::move(*keys));
    if (!server.Listen(error)) {
        std::fprintf(stderr, "sicard-smsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("sicard-smsim: %s listening on 127.0.0.1:%d\n",
                smsim::SimOptions::ModeName(options.mode), server.Port());
    std::fflush(stdout);
    return server.Run();
}
