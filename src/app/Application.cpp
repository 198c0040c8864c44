#include "app/Application.h"

#include "app/CommandLine.h"
#include "platform/DataDirectory.h"
#include "platform/Log.h"

#include <cstdio>

namespace amorelle {

int runApplication(int argc, char** argv) {
    auto options = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "amorelle: %s\n", options.error().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    if (options->dataDir)
        DataDirectory::setPath(*options->dataDir);
    Log::setFile(DataDirectory::file("amorelle.log"));
    return 0;
}

} // namespace amorelle
