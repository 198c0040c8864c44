#pragma once

#include "storage/Database.h"

#include <filesystem>

namespace amorelle::gameserver {

// SQLite in write-ahead-log mode. One connection serves every request in turn: SQLite writes one
// transaction at a time anyway, and a queue on a mutex answers faster than its busy-wait sleeps.
Result<std::unique_ptr<Database>> openSqliteDatabase(const std::filesystem::path& file);

} // namespace amorelle::gameserver
