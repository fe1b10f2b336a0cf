/* Included first in every source of the Windows build: the few POSIX and
 * glibc calls the shared sources use that MinGW-w64 lacks. */
#ifndef SICARD_POSIX_COMPAT_H
#define SICARD_POSIX_COMPAT_H

#include <stddef.h>

/* Wipes len bytes in a way the compiler keeps (glibc's explicit_bzero):
 * every store goes through a volatile pointer. */
static inline void explicit_bzero(void* data, size_t len)
{
    volatile unsigned char* byte = (volatile unsigned char*)data;
    while (len-- > 0)
        *byte++ = 0;
}

#endif
