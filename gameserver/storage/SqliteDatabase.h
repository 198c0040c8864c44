#pragma once

#include "storage/Database.h"

#include <filesystem>

namespace amorelle::gameserver {

// SQLite in write-ahead-log mode. SQLite writes one transaction at a time, so one writer thread
// runs them all and commits them in groups: each request's body runs inside its own savepoint
// (a refused or failed one is rolled back alone), one commit covers the group, and no caller
// hears back before that commit. Reads take their turn in the same groups.
Result<std::unique_ptr<Database>> openSqliteDatabase(const std::filesystem::path& file);

} // namespace amorelle::gameserver
