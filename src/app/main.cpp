#include "app/Application.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures come and go in blocks of megabytes (a background is 12 MB of pixels). glibc raises its
    // mapping threshold after the first such block is freed and from then on keeps freed blocks in the
    // heap, so the process would hold every background it ever showed; a fixed threshold gives each
    // block back to the system when it goes.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    return amorelle::runApplication(argc, argv);
}
