#pragma once

#include "storage/Database.h"

namespace amorelle::gameserver {

// PostgreSQL through libpq: a pool of connections, each request borrowing one for its transaction.
Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& connectionString, int connections);

} // namespace amorelle::gameserver
