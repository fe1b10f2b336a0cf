/* A tiny counter application built against an installed TolvarICCard: it
 * links the library, checks its version, and opens the port, resets the card
 * and closes the port, so that the makers' stand-ins must be found where the
 * installation put them. */
#include <stdio.h>
#include <string.h>

#include <TolvarICCard.h>

int main(int argc, char** argv)
{
    unsigned char atrLength = 0;
    unsigned char atr[64] = {0};
    if (argc != 2 || strcmp(TolvarVersion(), argv[1]) != 0) {
        fprintf(stderr, "version %s, expected %s\n", TolvarVersion(), argc == 2 ? argv[1] : "?");
        return 1;
    }
    if (OpenPort() != 1)
        return 2;
    if (ReaderReset(&atrLength, atr) != 1 || atrLength == 0)
        return 3;
    if (ClosePort() != 1)
        return 4;
    printf("TolvarICCard %s: card answered with %d bytes\n", TolvarVersion(), atrLength);
    return 0;
}
