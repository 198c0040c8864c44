/*
 * Runs one throwaway PostgreSQL server for the test process and hands out databases on it. The
 * constructor prepares a folder and port, then runs initdb and pg_ctl; the destructor stops the
 * server and deletes the folder. Every command goes through run(), so asPostgresUser_ has to be
 * settled before the first one.
 */
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace amorelle::gameserver::testing {
namespace {

const std::filesystem::path binaries = "/usr/lib/postgresql/15/bin";

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back. The socket
// is closed so that PostgreSQL can bind that port itself.
int freeLoopbackPort() {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(sock);
        throw std::runtime_error("no free loopback port");
    }
    int port = ntohs(address.sin_port);
    close(sock);
    return port;
}

} // namespace

PostgresCluster& PostgresCluster::shared() {
    // Built on the first call and destroyed at normal process exit. If the constructor throws, the
    // next call tries again.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    if (!std::filesystem::exists(binaries / "initdb"))
        throw std::runtime_error("PostgreSQL 15 is not installed (scripts/install-deps installs it)");
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/amorelle-pg-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    // mkdtemp gives the folder to its creator alone, so root must hand it over before initdb runs
    // as postgres.
    if (geteuid() == 0) {
        passwd* user = getpwnam("postgres");
        if (!user) throw std::runtime_error("no postgres system user to run PostgreSQL as");
        if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand the cluster folder to postgres");
        asPostgresUser_ = true;
    }
    port_ = freeLoopbackPort();
    std::string data = (folder_ / "data").string();
    // When the constructor throws, the destructor does not run, so the folder and the log named in
    // the message stay.
    if (run((binaries / "initdb").string() + " -D " + data +
            " -U amorelle --auth=trust --no-sync -E UTF8 --locale=C >" + (folder_ / "initdb.log").string() +
            " 2>&1") != 0)
        throw std::runtime_error("initdb failed, see " + (folder_ / "initdb.log").string());
    // The data is thrown away afterwards, so surviving a crash is traded for speed. The Unix
    // socket goes into the cluster's own folder.
    std::string options =
        "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + folder_.string() +
        " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200";
    // With -w, pg_ctl returns once the server accepts connections, so freshDatabase() can connect
    // straight away.
    if (run((binaries / "pg_ctl").string() + " -D " + data + " -w -t 60 -l " +
            (folder_ / "server.log").string() + " -o '" + options + "' start >/dev/null 2>&1") != 0)
        throw std::runtime_error("PostgreSQL did not start, see " + (folder_ / "server.log").string());
}

PostgresCluster::~PostgresCluster() {
    // Waiting for the stop keeps the server from using files while they are deleted.
    run((binaries / "pg_ctl").string() + " -D " + (folder_ / "data").string() +
        " -m immediate -w -t 30 stop >/dev/null 2>&1");
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

// Answers system()'s status, 0 for success. Commands may contain single quotes but not double
// ones, which wrap the whole command when running as root.
int PostgresCluster::run(const std::string& command) const {
    // The command is built from our own temporary path and port only.
    std::string full = asPostgresUser_ ? "runuser -u postgres -- sh -c \"" + command + "\"" : command;
    return std::system(full.c_str());
}

std::string PostgresCluster::freshDatabase() {
    // The counter makes names unique within the cluster: t1, t2 and so on.
    std::string name = std::string("t").append(std::to_string(++databases_));
    std::string psql = (binaries / "psql").string();
    if (run(psql + " -h 127.0.0.1 -p " + std::to_string(port_) +
            " -U amorelle -d postgres -q -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1") != 0)
        throw std::runtime_error("cannot create a test database");
    return "postgresql://amorelle@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

} // namespace amorelle::gameserver::testing
