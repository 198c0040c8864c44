#pragma once

#include "storage/Database.h"

namespace amorelle::gameserver {

// PostgreSQL through libpq: a few connections write groups of requests' works, each group one
// transaction (runOnWriter); the rest are a pool, each caller on a thread of its own borrowing
// one for its transaction.
Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& connectionString, int connections);

} // namespace amorelle::gameserver
