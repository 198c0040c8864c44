#include "app/Application.h"

#include "platform/DataDirectory.h"
#include "platform/Log.h"

#include <cstdio>

namespace amorelle {

int runApplication(int, char**) {
    Log::setFile(DataDirectory::file("amorelle.log"));
    std::puts("amorelle");
    return 0;
}

} // namespace amorelle
