/*
 * Starts the server as a child process, learns its port through a pipe on its standard output, and
 * later signals and collects it. pid_ holds the child until wait() has collected it and is -1
 * afterwards. serverHasReadAll() works apart from the class, from the kernel's connection table.
 */
#include "support/ServerProcess.h"

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace amorelle::gameserver::testing {

ServerProcess::ServerProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extra) {
    static const std::filesystem::path content =
        std::filesystem::path(AMORELLE_FIXTURES_DIR) / "gameserver/content";
    // Port 0 leaves the choice to the server, which is why the port must be read from its output.
    std::vector<std::string> arguments = {
        AMORELLE_SERVER_BINARY, "--plain-http",   "--listen",  "127.0.0.1:0",
        "--data-dir",           dataDir.string(), "--content", content.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the static destructors inherited from the
        // parent, such as the one that would stop a shared PostgresCluster.
        _exit(127);
    }
    // With the parent's write end open, a child that dies early would never show as end of file,
    // and the loop would wait out its timeout.
    close(out[1]);
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    char c;
    // Bounded: the server prints its address within seconds or the test fails.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 30000) == 1 && read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("the server did not start: " + line);
    port_ = std::stoi(line.substr(colon + 1));
}

ServerProcess::~ServerProcess() {
    // After wait() pid_ is -1, and ::kill with -1 would signal every process this user may signal.
    if (pid_ > 0) kill(SIGKILL);
}

int ServerProcess::kill(int signal) {
    this->signal(signal);
    return wait();
}

void ServerProcess::signal(int signal) const {
    ::kill(pid_, signal);
}

// Blocks until the child ends and answers the raw wait status, to be read with macros such as
// WIFEXITED and WIFSIGNALED.
int ServerProcess::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

bool serverHasReadAll(int serverPort, const std::vector<int>& clientPorts) {
    // /proc/net/tcp: "sl local_address rem_address st tx_queue:rx_queue ...", addresses in hex.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the column headings.
    std::getline(table, line);
    size_t seen = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        // Ports are hexadecimal: "0100007F:1F90" gives 8080.
        int localPort = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
        int remotePort = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
        // A loopback connection has a row for each end; this keeps the server's.
        if (localPort != serverPort) continue;
        for (int client : clientPorts) {
            if (remotePort != client) continue;
            ++seen;
            // The part after the colon is the receive queue, the bytes the server has yet to read.
            if (std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) != 0) return false;
        }
    }
    // A client port without a row also answers false, so a missing connection does not pass for
    // one that was read.
    return seen == clientPorts.size();
}

} // namespace amorelle::gameserver::testing
