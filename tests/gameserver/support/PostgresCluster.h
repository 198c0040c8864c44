#pragma once

#include <filesystem>
#include <string>

namespace amorelle::gameserver::testing {

// A private PostgreSQL cluster for this test process: initdb into a temporary folder, started on
// a free loopback port, stopped and removed when the process ends. As root it runs as the
// "postgres" system user, since PostgreSQL refuses to run as root.
class PostgresCluster {
public:
    static PostgresCluster& shared();
    ~PostgresCluster();

    // Connection string of an empty database made for the caller.
    std::string freshDatabase();

private:
    PostgresCluster();
    int run(const std::string& command) const;

    std::filesystem::path folder_;
    int port_ = 0;
    bool asPostgresUser_ = false;
    int databases_ = 0;
};

} // namespace amorelle::gameserver::testing
