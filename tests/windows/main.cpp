// sicard-winhost: the Windows test host. Loads TolvarICCard.dll from its
// own folder and runs one case:
//   sicard-winhost exports | primitives | files | link | callbacks | native-ui |
//                  ports | pcsc | winsock | purse <sm port>
// Exit status 0 when every check of the case passed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cases.h"
#include "Checks.h"

int main(int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "exports")
        ExportsCase();
    else if (which == "primitives")
        PrimitivesCase();
    else if (which == "callbacks")
        CallbackCase();
    else if (which == "files")
        FilesCase();
    else if (which == "link")
        LinkCase();
    else if (which == "native-ui")
        NativeUiCase();
    else if (which == "ports")
        PortsCase();
    else if (which == "pcsc")
        PcscCase();
    else if (which == "winsock")
        WinsockCase();
    else if (which == "purse" && argc > 2)
        PurseCase(std::atoi(argv[2]));
    else {
        std::fprintf(stderr, "usage: sicard-winhost exports|primitives|files|link|callbacks|"
                             "native-ui|ports|pcsc|winsock|purse <port>\n");
        return 2;
    }
    std::printf("%s: %s\n", which.c_str(), Checks::Failures() == 0 ? "passed" : "FAILED");
    return Checks::Failures() == 0 ? 0 : 1;
}
