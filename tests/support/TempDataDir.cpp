#include "support/TempDataDir.h"

#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace amorelle::testing {

TempDataDir::TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amorelle-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
    DataDirectory::setPath(path_);
    // A fresh folder has failed no write yet, whatever an earlier test's folder did.
    DataDirectory::forgetWriteFailures();
    // The game's settings open from this folder on first use, not from the one before.
    SettingsStore::installed.reset();
}

TempDataDir::~TempDataDir() {
    // Records the test saved land before their folder goes.
    if (DurableWriter* writer = DurableWriter::sharedIfStarted()) writer->flush();
    SettingsStore::installed.reset();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace amorelle::testing
