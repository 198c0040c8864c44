#include "HttpServer.h"

#include "Files.h"
#include "ServerLog.h"
#include "WebFiles.h"

#include <httplib.h>

#include <ctime>
#include <regex>
#include <sys/socket.h>
#include <thread>

namespace amorelle::gameserver {
namespace {

// The library keeps its listening socket's backlog at 5, which drops connections under a burst
// of new ones; a server that owns the socket can widen it after binding.
template <typename Base> class TunedServer final : public Base {
public:
    using Base::Base;
    void widenBacklog() { ::listen(this->svr_sock_.load(), 4096); }
};

constexpr const char* basePath = "/Vesperine/";
constexpr size_t largestRequestBytes = 64 * 1024;

// Only the catalogue index and files named by their hash are served, one plain name each, so a
// request can never reach outside the content folder.
bool isContentFileName(const std::string& name) {
    static const std::regex pattern("^([0-9a-f]{64}(\\.[a-z0-9]{1,8})?|catalog\\.json)$");
    return std::regex_match(name, pattern);
}

std::multimap<std::string, std::string> paramsOf(const httplib::Request& request) {
    return {request.params.begin(), request.params.end()};
}

} // namespace

AccessLog::AccessLog(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) Log::warning("cannot open the access log " + path.string());
}

AccessLog::~AccessLog() {
    if (file_) std::fclose(file_);
}

void AccessLog::write(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
}

void AccessLog::flush() {
    std::lock_guard lock(mutex_);
    if (file_) std::fflush(file_);
}

std::string httpDate(int64_t unixSeconds) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday],
                  parts.tm_mday, months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

HttpServer::HttpServer(Endpoints& endpoints, Database& database, const ServerClock& clock,
                       HttpOptions options)
    : endpoints_(endpoints), database_(database), clock_(clock), options_(std::move(options)) {
    if (options_.plainHttp) {
        auto server = std::make_unique<TunedServer<httplib::Server>>();
        widenBacklog_ = [raw = server.get()] { raw->widenBacklog(); };
        server_ = std::move(server);
    } else {
        auto server = std::make_unique<TunedServer<httplib::SSLServer>>(
            options_.certificate.certificate.c_str(), options_.certificate.privateKey.c_str());
        widenBacklog_ = [raw = server.get()] { raw->widenBacklog(); };
        if (SSL_CTX* context = server->ssl_context()) SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        server_ = std::move(server);
    }
    if (!options_.accessLog.empty()) accessLog_ = std::make_unique<AccessLog>(options_.accessLog);
    routes();
}

HttpServer::~HttpServer() {
    if (accessLog_) accessLog_->flush();
}

void HttpServer::routes() {
    httplib::Server& server = *server_;
    int threads = std::max(1, options_.threads);
    // The library takes ownership of the queue it is handed.
    server.new_task_queue = [threads] { return std::make_unique<httplib::ThreadPool>(threads).release(); };
    // With Nagle's algorithm on and five requests per connection the library answered a few
    // hundred requests a second; these two lift it to tens of thousands.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(10);
    server.set_write_timeout(10);
    server.set_payload_max_length(largestRequestBytes);

    server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Date", httpDate(clock_.now()));
    });
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (!accessLog_) return;
        accessLog_->write(httpDate(clock_.now()) + " " + request.remote_addr + " " + request.method + " " +
                          request.path + " " + std::to_string(response.status) + " " +
                          std::to_string(response.body.size()));
    });
    server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
            Log::error("request failed: " + request.path);
            response.status = 500;
            response.set_content("err", "text/plain");
        });

    auto game = [this](const httplib::Request& request, httplib::Response& response) {
        std::string name = request.matches[1];
        Reply reply;
        if (name == "adCallback") {
            reply = endpoints_.adCallback(paramsOf(request));
        } else if (name == "ping") {
            reply = Reply::text("pong"); // answers without the storage: the baseline of the load test
        } else if (request.method != "POST" && name != "confa.cnf") {
            reply =
                Reply::refuse(endpoints_.knows(name) ? 405 : 404); // the configuration is also a plain file
        } else {
            std::string data = request.has_param("data") ? request.get_param_value("data") : "{}";
            reply = endpoints_.handle(name, data);
        }
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
    };
    std::string pattern = std::string(basePath) + "([A-Za-z0-9_.]{1,64})";
    server.Post(pattern, game);
    server.Get(pattern, game);

    server.Get("/health", [this](const httplib::Request&, httplib::Response& response) {
        auto outcome = database_.read([](SqlSession& sql) { sql.query("SELECT 1"); });
        response.status = outcome ? 200 : 503;
        response.set_content(outcome ? "ok" : "storage unavailable", "text/plain");
    });

    if (options_.contentDir) {
        std::filesystem::path root = std::filesystem::weakly_canonical(*options_.contentDir);
        server.Get(
            "/content/([^/]{1,128})", [root](const httplib::Request& request, httplib::Response& response) {
                std::string name = request.matches[1];
                std::error_code error;
                std::filesystem::path path = root / name;
                if (!isContentFileName(name) || std::filesystem::is_symlink(path, error) ||
                    !std::filesystem::is_regular_file(path, error)) {
                    response.status = 404;
                    response.set_content("not found", "text/plain");
                    return;
                }
                auto bytes = readFile(path);
                if (!bytes) {
                    response.status = 404;
                    response.set_content("not found", "text/plain");
                    return;
                }
                response.set_content(std::move(*bytes), name == "catalog.json" ? "application/json"
                                                                               : "application/octet-stream");
            });
    }
    if (options_.webDir) {
        // The web version from the same origin as the endpoints and the content, so the page needs no
        // cross-origin rules; it is cross-origin isolated, which the game's threads (shared memory) need.
        std::filesystem::path root = std::filesystem::weakly_canonical(*options_.webDir);
        auto page = [root](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches.size() > 1 && request.matches[1].length() > 0
                                         ? std::string(request.matches[1])
                                         : std::string("index.html");
            const auto rule = webFileRule(name);
            std::error_code error;
            const std::filesystem::path path = root / name;
            auto bytes = rule && !std::filesystem::is_symlink(path, error) &&
                                 std::filesystem::is_regular_file(path, error)
                             ? readFile(path)
                             : Result<std::string>(Error{"not found"});
            if (!bytes) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            response.set_header("Cache-Control", rule->cacheControl);
            response.set_header("Cross-Origin-Opener-Policy", "same-origin");
            response.set_header("Cross-Origin-Embedder-Policy", "require-corp");
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_content(std::move(*bytes), rule->contentType.c_str());
        };
        server.Get("/play/([^/]{0,128})", page);
        server.Get("/play", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/play/");
        });
    }
}

Result<int> HttpServer::bind() {
    if (!server_->is_valid()) return Error{"cannot load the certificate (run amorelle-server init)"};
    int port = options_.port;
    if (port == 0) {
        port = server_->bind_to_any_port(options_.host);
        if (port < 0) return Error{"cannot listen on " + options_.host};
    } else if (!server_->bind_to_port(options_.host, port)) {
        return Error{"cannot listen on " + options_.host + ":" + std::to_string(port)};
    }
    widenBacklog_();
    return port;
}

void HttpServer::run() {
    runEntered_ = true;
    if (!stopRequested_) server_->listen_after_bind();
    runReturned_ = true;
    if (accessLog_) accessLog_->flush();
}

// The library ignores a stop that comes before its accept loop runs, so a stop in that moment
// waits for the loop (or for run() to have given up).
void HttpServer::stop() {
    stopRequested_ = true;
    if (!runEntered_) return;
    while (!server_->is_running() && !runReturned_) std::this_thread::yield();
    server_->stop();
}

} // namespace amorelle::gameserver
