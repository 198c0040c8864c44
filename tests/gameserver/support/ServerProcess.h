#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amorelle::gameserver::testing {

// The server binary as a child process over plain HTTP on a free loopback port, serving the
// test content; answers its port from the line it prints.
class ServerProcess {
public:
    // extra: more options, e.g. {"--db", "postgresql://..."}.
    explicit ServerProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Sends the signal and answers the wait status once the process has ended.
    int kill(int signal);
    // Sends the signal and leaves the process running; wait() collects it.
    void signal(int signal) const;
    int wait();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The bytes the server's kernel holds for it on each connection from these client ports, unread
// by the server; all zero means it has read everything they sent.
bool serverHasReadAll(int serverPort, const std::vector<int>& clientPorts);

} // namespace amorelle::gameserver::testing
