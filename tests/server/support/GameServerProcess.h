#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace amorelle::testing {

// The real amorelle-server for one test: a fresh data directory (SQLite), its own certificate,
// HTTPS on 127.0.0.1 with a port the system picks. Stopped and removed with the object.
class GameServerProcess {
public:
    struct Options {
        // A content folder, so that paid unlocks are priced; none refuses them.
        std::optional<std::filesystem::path> content;
        // A PostgreSQL address instead of SQLite in the data directory.
        std::optional<std::string> database;
        // Plain HTTP, as behind a TLS proxy; then there is no certificate and no pinned key.
        bool plainHttp = false;

        // SQLite over HTTPS with this content folder, as most tests run it.
        static Options withContent(std::filesystem::path folder) {
            Options options;
            options.content = std::move(folder);
            return options;
        }
    };

    GameServerProcess() : GameServerProcess(Options{}) {}
    explicit GameServerProcess(Options options);
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    // Ends in "/", like the game's setting.
    const std::string& baseAddress() const { return baseAddress_; }
    // What "amorelle-server init" printed for this data directory.
    const std::string& pinnedKey() const { return pinnedKey_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // One column of a query on the server's database, each row's value as text.
    std::vector<std::string> column(const std::string& query) const;

private:
    std::filesystem::path dataDir_;
    std::string pinnedKey_;
    std::string baseAddress_;
    pid_t pid_ = -1;
};

// Runs a program to its end within the time limit; its standard output, or nothing when it could
// not run, failed or took too long.
std::optional<std::string> runProgram(const std::vector<std::string>& arguments, int timeoutSeconds = 30);

} // namespace amorelle::testing
