/*
 * Serves an in-memory content catalog over local HTTP, so download code can run against real
 * requests whose number can be checked. TestCatalog collects files under their SHA-256 and builds
 * the matching index; publish copies both into a ContentTestServer. The server answers on its own
 * thread, and one mutex guards the stored bytes and the counts it shares with the test.
 */
#pragma once

#include "platform/CatalogIndex.h"
#include "platform/Sha256.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace amorelle::testing {

// A content server on loopback for one test: serves catalog.json and files by hash from memory and
// counts the requests for each path.
class ContentTestServer {
public:
    ContentTestServer() {
        server_.Get(R"(/content/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so a request that ends in 404 counts too.
            ++requests_[name];
            auto found = files_.find(name);
            if (found == files_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The port is bound before the thread starts, so address() is right once the constructor
        // returns; the wait below holds it until the server is running.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~ContentTestServer() { stop(); }

    void stop() {
        server_.stop();
        // A test may stop the server early; the destructor's second call then finds nothing to
        // join.
        if (thread_.joinable()) thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/content"; }

    void put(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex_);
        files_[name] = std::move(bytes);
    }
    int requestsFor(const std::string& name) {
        std::lock_guard lock(mutex_);
        return requests_[name];
    }
    // Requests for content files, the index left out.
    int fileRequests() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [name, count] : requests_)
            if (name != "catalog.json") total += count;
        return total;
    }
    void resetCounts() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> requests_;
};

// Builds an index and its files the way the content tool does, in memory.
struct TestCatalog {
    CatalogIndex index;
    std::map<std::string, std::string> files;

    std::string add(const std::string& type, const std::string& key, const std::string& bytes,
                    std::vector<std::string> labels = {}) {
        const std::string hash = sha256Hex(bytes);
        files[hash] = bytes;
        index.files[hash] = bytes.size();
        index.assets.push_back({key, type, key, labels, hash, bytes.size()});
        // A hash is listed once under each name: adding the same bytes twice under key k with
        // label l leaves one hash under k and one under l, though assets gains two entries.
        auto addDependency = [&](const std::string& name) {
            auto& list = index.dependencies[name];
            if (std::find(list.begin(), list.end(), hash) == list.end()) list.push_back(hash);
        };
        addDependency(key);
        for (const std::string& label : labels) addDependency(label);
        return hash;
    }

    void publish(ContentTestServer& server) const {
        server.put("catalog.json", writeCatalogIndex(index));
        for (const auto& [hash, bytes] : files) server.put(hash, bytes);
    }
};

} // namespace amorelle::testing
