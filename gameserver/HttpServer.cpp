#include "HttpServer.h"

#include "ContentFiles.h"
#include "Files.h"
#include "ServerLog.h"
#include "WebFiles.h"
#include "server/wire/WireEndpoints.h"

// Header values as std::string_view, as the rest of the server passes text.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace amorelle::gameserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::string_view basePath = "/Vesperine/";
constexpr std::string_view contentPath = "/content/";
constexpr size_t largestRequestBytes = 64 * 1024;
constexpr size_t largestHeaderBytes = 16 * 1024;
// After a refusal the rest of what the client sent is read and dropped for a moment, so closing
// does not reset the connection before the client has read the answer.
constexpr std::chrono::seconds lingerAfterRefusal{2};
// How long a closing TLS connection waits for the client's close_notify.
constexpr std::chrono::seconds closeNotifyWait{1};
// Descriptors kept back from the connection cap for the storage, the logs and the content.
constexpr rlim_t reservedDescriptors = 256;
// A network thread's access-log lines go to the file when they reach this size, and each second.
constexpr size_t accessLogChunk = 64 * 1024;
constexpr std::chrono::seconds accessLogPeriod{1};

// The Date header's text, formatted once a second on each thread.
const std::string& dateText(int64_t now) {
    thread_local int64_t second = -1;
    thread_local std::string text;
    if (now != second) {
        second = now;
        text = httpDate(now);
    }
    return text;
}

// The cores this process may run on: under taskset or a container's CPU set that is fewer than
// the machine has, and a network thread more than there are cores only waits for one.
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// What waits for a reply of the storage: a connection, answered on its own network thread.
class ReplyTarget {
public:
    virtual ~ReplyTarget() = default;
    virtual void answer(Reply reply) = 0;
};

class Mailbox;

// A request on its way to the storage, and its reply on the way back.
struct StorageRequest {
    std::shared_ptr<ReplyTarget> target;
    std::function<Reply()> work;
    Mailbox& mailbox;
    net::executor_work_guard<net::io_context::executor_type> guard; // the loop's run() waits for it
    std::string affinity; // the account it acts on, if any: its works run one after another
    Reply reply{};
};

// The replies for one network thread, gathered: a writer that answers a whole group wakes each
// network thread once, not once a request. The requests end on that thread, with their work and
// their connections, so the storage's threads free nothing the network threads made.
class Mailbox {
public:
    explicit Mailbox(net::io_context& io) : io_(io) {}

    // From any thread. Only the first of what waits to be opened wakes the network thread.
    void deliver(std::vector<std::shared_ptr<StorageRequest>> requests) {
        bool first;
        {
            std::lock_guard lock(mutex_);
            first = waiting_.empty();
            if (first)
                std::swap(waiting_, requests);
            else
                std::move(requests.begin(), requests.end(), std::back_inserter(waiting_));
        }
        if (first) net::post(io_, [this] { open(); });
    }

private:
    void open() {
        {
            std::lock_guard lock(mutex_);
            std::swap(opened_, waiting_);
        }
        for (auto& request : opened_) request->target->answer(std::move(request->reply));
        opened_.clear();
    }

    net::io_context& io_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<StorageRequest>> waiting_;
    std::vector<std::shared_ptr<StorageRequest>> opened_; // the network thread's alone
};

// The storage's requests, run off the network threads so that none of them waits on a
// transaction: on the storage's own writer where it has one and the request waits on nothing
// else, on a pool of threads otherwise. Both queues are bounded: when one is full a request is
// refused at once, which a client retries, rather than queued behind minutes of work.
class StorageQueue final : private Database::GroupListener {
public:
    StorageQueue(Database& database, int threads, size_t limit) : database_(database), limit_(limit) {
        for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { work(); });
    }
    ~StorageQueue() { finish(); }

    // Runs the request's work and hands it to its mailbox; false when the queue is full.
    bool push(const std::shared_ptr<StorageRequest>& request, bool waitsOnNetwork) {
        if (!waitsOnNetwork) {
            if (onWriter_.fetch_add(1) >= limit_) {
                onWriter_.fetch_sub(1);
                return false;
            }
            // A reply is heard only once the group that wrote it is on disk, and the replies of
            // a group go to their network threads together once it is answered.
            StorageRequest* running = request.get(); // held by the gathered answers until then
            bool taken = database_.runOnWriter([running] { running->reply = running->work(); },
                                               [this, request = request](bool committed) mutable {
                                                   if (!committed)
                                                       request->reply =
                                                           storageFailed("a group's commit failed");
                                                   gather(std::move(request));
                                               },
                                               this, request->affinity);
            if (taken) return true;
            onWriter_.fetch_sub(1);
        }
        {
            std::lock_guard lock(mutex_);
            if (finishing_ || tasks_.size() >= limit_) return false;
            tasks_.push_back(request);
        }
        ready_.notify_one();
        return true;
    }

    // Runs what is queued, then ends the threads.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        ready_.notify_all();
        for (auto& worker : workers_)
            if (worker.joinable()) worker.join();
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<StorageRequest> request;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return finishing_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                request = std::move(tasks_.front());
                tasks_.pop_front();
            }
            request->reply = request->work();
            Mailbox& mailbox = request->mailbox;
            std::vector<std::shared_ptr<StorageRequest>> reply;
            reply.push_back(std::move(request));
            mailbox.deliver(std::move(reply));
        }
    }

    // The replies of the group a writer is answering, by network thread. A storage may have
    // several writers answering groups at once, so each writer's thread gathers its own.
    struct Gathered {
        std::vector<std::pair<Mailbox*, std::vector<std::shared_ptr<StorageRequest>>>> replies;
        size_t count = 0;
    };
    static std::unordered_map<const StorageQueue*, Gathered>& gatheredHere() {
        thread_local std::unordered_map<const StorageQueue*, Gathered> gathered;
        return gathered;
    }

    // On the writer's thread, while it answers a group.
    void gather(std::shared_ptr<StorageRequest> request) {
        Gathered& gathered = gatheredHere()[this];
        ++gathered.count;
        Mailbox* mailbox = &request->mailbox;
        auto it = std::find_if(gathered.replies.begin(), gathered.replies.end(),
                               [&](const auto& replies) { return replies.first == mailbox; });
        if (it == gathered.replies.end()) it = gathered.replies.insert(gathered.replies.end(), {mailbox, {}});
        it->second.push_back(std::move(request));
    }

    // Each network thread is woken once a group, not once a request. The writer outlives the
    // server, and the last delivery lets the server stop, this queue with it: the gathered
    // replies are taken out first, and nothing of the queue is touched after them.
    void groupAnswered() override {
        auto node = gatheredHere().extract(this);
        if (node.empty()) return;
        onWriter_.fetch_sub(node.mapped().count);
        for (auto& [mailbox, requests] : node.mapped().replies) mailbox->deliver(std::move(requests));
    }

    Database& database_;
    const size_t limit_;
    std::atomic<size_t> onWriter_{0};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<StorageRequest>> tasks_;
    bool finishing_ = false;
    std::vector<std::thread> workers_;
};

bool isEndpointName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    });
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// True when the Accept-Encoding header lists gzip without refusing it by "q=0".
bool acceptsGzip(std::string_view header) {
    while (!header.empty()) {
        size_t comma = header.find(',');
        std::string item = lowerCase(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        if (item.rfind("gzip", 0) != 0 || (item.size() > 4 && item[4] != ';')) continue;
        size_t q = item.find(";q=");
        if (q == std::string::npos) return true;
        std::string weight = item.substr(q + 3);
        if (weight.find_first_not_of("0.") != std::string::npos) return true;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::optional<std::multimap<std::string, std::string>> parseForm(std::string_view text) {
    std::multimap<std::string, std::string> fields;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        size_t equals = pair.find('=');
        auto name = percentDecoded(pair.substr(0, equals));
        auto value =
            percentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

AccessLog::AccessLog(const std::filesystem::path& path) {
    file_ = openPrivateForAppend(path); // players' addresses: the operator's alone
    if (!file_) Log::warning("cannot open the access log " + path.string());
}

AccessLog::~AccessLog() {
    if (file_) std::fclose(file_);
}

void AccessLog::write(std::string_view lines) {
    std::lock_guard lock(mutex_);
    if (file_) std::fwrite(lines.data(), 1, lines.size(), file_);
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

// What every connection shares: the settings, the sockets' threads, the storage queue, the
// content and the counts behind the connection caps.
class HttpServer::Core {
public:
    class Connection : public ReplyTarget, public std::enable_shared_from_this<Connection> {
    public:
        // Closes the connection unless a request of it is being answered; on the connection's thread.
        virtual void closeUnlessAnswering() = 0;
        virtual net::any_io_executor executor() = 0;
    };

    // One network thread: its sockets, its listening socket and its share of the access log.
    struct Loop {
        net::io_context io{1};
        tcp::acceptor acceptor{io};
        net::steady_timer acceptPause{io};
        net::steady_timer logTimer{io};
        std::string logLines;
        Mailbox mailbox{io};
        // OpenSSL keeps its algorithms, and the counts and locks of their use, in a library
        // context; with one for the whole process every handshake on every thread takes them in
        // turns. Each network thread has its own, and its own TLS context in it.
        std::unique_ptr<OSSL_LIB_CTX, void (*)(OSSL_LIB_CTX*)> crypto{nullptr, OSSL_LIB_CTX_free};
        std::optional<net::ssl::context> tls;
    };

    Core(Endpoints& endpoints, Database& database, const ServerClock& clock, HttpOptions options)
        : endpoints(endpoints), database(database), clock(clock), options(std::move(options)) {}

    Result<int> bind();
    void run();
    void stop();

    // Counts a new connection in, or answers false when a cap is reached.
    bool admit(const std::string& address);
    void leave(Connection* connection, const std::string& address);

    // A line of the access log, on the connection's own thread.
    void logLine(Loop& loop, const std::string& line);

    Endpoints& endpoints;
    Database& database;
    const ServerClock& clock;
    const HttpOptions options;
    std::vector<std::unique_ptr<Loop>> loops;
    std::optional<ContentFiles> content;
    std::optional<WebFiles> web;
    std::unique_ptr<AccessLog> accessLog;
    std::unique_ptr<StorageQueue> storage;
    std::atomic<bool> stopping{false};

private:
    void accept(Loop& loop);
    void flushLog(Loop& loop);
    template <typename Stream> void open(Loop& loop, tcp::socket socket, std::string address);

    int connectionLimit_ = 0;
    std::mutex connectionsMutex_;
    int openConnections_ = 0;
    std::unordered_map<std::string, int> perAddress_;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections_;
};

namespace {

// One connection, plain or TLS. Its handlers run on its network thread; while it waits for a
// client it holds no thread. A new connection has the request deadline from the moment it is
// accepted (the handshake included), a kept one the idle time-out until its next request begins
// and the deadline from then.
template <typename Stream> class Session final : public HttpServer::Core::Connection {
public:
    Session(HttpServer::Core& core, HttpServer::Core::Loop& loop, tcp::socket socket, std::string address)
        : core_(core), loop_(loop), stream_(makeStream(loop, std::move(socket))),
          address_(std::move(address)) {}
    ~Session() override { core_.leave(this, address_); }

    void start() {
        tcp().expires_after(core_.options.requestDeadline);
        if (core_.stopping) return tcp().close();
        if constexpr (isTls) {
            stream_.async_handshake(net::ssl::stream_base::server, [self = self()](beast::error_code error) {
                if (error) return self->tcp().close();
                self->readHeader();
            });
        } else {
            readHeader();
        }
    }

    void closeUnlessAnswering() override {
        if (!answering_) tcp().close();
    }
    net::any_io_executor executor() override { return stream_.get_executor(); }

private:
    static constexpr bool isTls = !std::is_same_v<Stream, beast::tcp_stream>;

    static Stream makeStream(HttpServer::Core::Loop& loop, tcp::socket socket) {
        if constexpr (isTls)
            return Stream(std::move(socket), *loop.tls);
        else
            return Stream(std::move(socket));
    }

    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }

    // A kept connection waits for the first bytes of its next request under the idle time-out.
    void awaitRequest() {
        answering_ = false;
        if (core_.stopping) return tcp().close();
        if (buffer_.size() > 0) { // the client sent its next request already
            tcp().expires_after(core_.options.requestDeadline);
            return readHeader();
        }
        tcp().expires_after(core_.options.idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = self()](beast::error_code error, size_t bytes) {
                                    if (error) return self->tcp().close();
                                    self->buffer_.commit(bytes);
                                    self->tcp().expires_after(self->core_.options.requestDeadline);
                                    self->readHeader();
                                });
    }

    void readHeader() {
        parser_.emplace();
        parser_->header_limit(largestHeaderBytes);
        parser_->body_limit(largestRequestBytes);
        http::async_read_header(stream_, buffer_, *parser_, [self = self()](beast::error_code error, size_t) {
            if (error) return self->failedRead(error);
            auto& request = self->parser_->get();
            if (beast::iequals(request[http::field::expect], "100-continue")) {
                // The client waits for this before it sends the body.
                auto going = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
                http::async_write(self->stream_, *going, [self, going](beast::error_code error, size_t) {
                    if (error) return self->tcp().close();
                    self->readBody();
                });
                return;
            }
            self->readBody();
        });
    }

    void readBody() {
        if (parser_->is_done()) return dispatch();
        http::async_read(stream_, buffer_, *parser_, [self = self()](beast::error_code error, size_t) {
            if (error) return self->failedRead(error);
            self->dispatch();
        });
    }

    void failedRead(beast::error_code error) {
        if (error == http::error::body_limit) return refuse(status::tooLarge);
        if (error == http::error::header_limit) return refuse(431);
        // Malformed HTTP is answered; a time-out, a closed connection or a reset is not.
        if (error.category() == http::make_error_code(http::error::bad_method).category() &&
            error != http::error::end_of_stream && error != http::error::partial_message)
            return refuse(status::badRequest);
        tcp().close();
    }

    void dispatch() {
        answering_ = true;
        const auto& request = parser_->get();
        std::string_view target(request.target().data(), request.target().size());
        size_t question = target.find('?');
        std::string_view path = target.substr(0, question);
        std::string_view query =
            question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
        path_ = std::string(path);
        http::verb method = request.method();

        if (path.substr(0, basePath.size()) == basePath) {
            std::string name(path.substr(basePath.size()));
            if (!isEndpointName(name)) return answer(Reply{status::notFound, "not found"});
            if (method != http::verb::get && method != http::verb::post) return answer(Reply::refuse(405));
            if (name == "ping") return answer(Reply::text("pong")); // no storage: the load test's baseline
            if (name != wire::adCallback && method != http::verb::post &&
                name != wire::fileOf(wire::Endpoint::config))
                // the configuration is also a plain file
                return answer(Reply::refuse(core_.endpoints.knows(name) ? 405 : status::notFound));
            auto fields = parseForm(query);
            if (fields && method == http::verb::post &&
                beast::iequals(request[http::field::content_type].substr(0, 33),
                               "application/x-www-form-urlencoded")) {
                auto posted = parseForm(request.body());
                if (!posted)
                    fields.reset();
                else
                    fields->merge(*posted);
            }
            if (!fields) return answer(Reply::refuse(status::badRequest));
            if (name == wire::adCallback)
                return toStorage(
                    [fields = std::move(*fields), client = clientRequest()](Endpoints& endpoints, Database&) {
                        return endpoints.adCallback(fields, client);
                    });
            // Read and checked here, so that the storage's threads only run it.
            auto data = fields->find(wire::formField);
            auto prepared =
                core_.endpoints.prepare(name, data == fields->end() ? "{}" : data->second, clientRequest());
            if (auto* refused = std::get_if<Reply>(&prepared)) return answer(std::move(*refused));
            auto& call = std::get<EndpointCall>(prepared);
            bool waitsOnNetwork = call.waitsOnNetwork();
            // A new account's log-in counts against its address.
            std::string affinity = accountUid(call.body).value_or(address_);
            return toStorage(
                [call = std::move(call)](Endpoints& endpoints, Database&) { return endpoints.run(call); },
                waitsOnNetwork, std::move(affinity));
        }
        if (path == "/health" && method == http::verb::get) {
            return toStorage([](Endpoints&, Database& database) {
                auto outcome = database.read([](SqlSession& sql) { sql.query("SELECT 1"); });
                return outcome ? Reply::text("ok") : Reply{status::unavailable, "storage unavailable"};
            });
        }
        if (core_.content && method == http::verb::get && path.substr(0, contentPath.size()) == contentPath) {
            std::string_view name = path.substr(contentPath.size());
            const ContentFiles::File* file = isContentFileName(name) ? core_.content->find(name) : nullptr;
            if (!file) return answer(Reply{status::notFound, "not found"});
            bool gzip = !file->gzipped.empty() && acceptsGzip(request[http::field::accept_encoding]);
            return send(200, file->contentType, gzip ? file->gzipped : file->bytes, gzip, true);
        }
        if (core_.web && method == http::verb::get && (path == "/play" || path.substr(0, 6) == "/play/")) {
            // The web version, from the same origin as the endpoints and the content, cross-origin
            // isolated: the game's threads share memory, which a browser allows only to such a page.
            const std::string_view name = path.size() <= 6 ? std::string_view("index.html") : path.substr(6);
            const WebFiles::File* file = core_.web->find(name);
            if (!file) return answer(Reply{status::notFound, "not found"});
            extraHeaders_ = {{"Cache-Control", file->rule.cacheControl},
                             {"Cross-Origin-Opener-Policy", "same-origin"},
                             {"Cross-Origin-Embedder-Policy", "require-corp"},
                             {"X-Content-Type-Options", "nosniff"}};
            bool gzip = !file->gzipped.empty() && acceptsGzip(request[http::field::accept_encoding]);
            return send(200, file->rule.contentType, gzip ? file->gzipped : file->bytes, gzip, true);
        }
        answer(Reply{status::notFound, "not found"});
    }

    ClientRequest clientRequest() const {
        ClientRequest client;
        client.remoteAddress = address_;
        for (const auto& header : parser_->get())
            client.headers.emplace_back(lowerCase(header.name_string()), std::string(header.value()));
        return client;
    }

    // Runs the work on the storage's threads and answers on this connection's thread; a full
    // queue is answered 503 at once.
    void toStorage(std::function<Reply(Endpoints&, Database&)> work, bool waitsOnNetwork = false,
                   std::string affinity = {}) {
        auto request = std::make_shared<StorageRequest>(
            StorageRequest{self(),
                           [this, work = std::move(work)]() {
                               try {
                                   return work(core_.endpoints, core_.database);
                               } catch (const std::exception&) {
                                   Log::error("request failed: " + path_);
                                   return Reply::refuse(status::storageFailed);
                               }
                           },
                           loop_.mailbox, net::make_work_guard(loop_.io), std::move(affinity)});
        if (!core_.storage->push(request, waitsOnNetwork)) answer(Reply::refuse(status::unavailable));
    }

    void answer(Reply reply) override {
        reply.render();
        text_ = std::move(reply.body);
        send(reply.status, reply.contentType, text_, false, false);
    }

    void send(int status, std::string_view contentType, std::string_view body, bool gzip, bool varies) {
        const auto& request = parser_->get();
        response_ = {};
        response_.version(request.version());
        response_.result(static_cast<unsigned>(status));
        const std::string& date = dateText(core_.clock.now());
        response_.set(http::field::date, date);
        response_.set(http::field::content_type, contentType);
        if (gzip) response_.set(http::field::content_encoding, "gzip");
        if (varies) response_.set(http::field::vary, "Accept-Encoding");
        for (const auto& [name, value] : extraHeaders_) response_.set(name, value);
        extraHeaders_.clear();
        response_.body() = http::span_body<const char>::value_type(body.data(), body.size());
        response_.keep_alive(request.keep_alive() && !core_.stopping);
        response_.prepare_payload();
        if (core_.accessLog)
            core_.logLine(loop_, date + " " + address_ + " " + std::string(request.method_string()) + " " +
                                     path_ + " " + std::to_string(status) + " " +
                                     std::to_string(body.size()) + "\n");
        write();
    }

    void write() {
        tcp().expires_after(core_.options.writeTimeout);
        http::async_write(stream_, response_, [self = self()](beast::error_code error, size_t) {
            if (error) return self->tcp().close();
            if (!self->response_.keep_alive()) return self->closeAfterAnswer();
            self->awaitRequest();
        });
    }

    // An answer to a request that could not be read whole: sent, then the connection closes.
    void refuse(int status) {
        answering_ = true;
        lingering_ = true;
        text_ = "err";
        response_ = {};
        response_.version(11);
        response_.result(static_cast<unsigned>(status));
        response_.set(http::field::date, dateText(core_.clock.now()));
        response_.set(http::field::content_type, "text/plain; charset=utf-8");
        response_.body() = http::span_body<const char>::value_type(text_.data(), text_.size());
        response_.keep_alive(false);
        response_.prepare_payload();
        write();
    }

    void closeAfterAnswer() {
        if constexpr (isTls) {
            // close_notify first: without it a client cannot tell the end of the answer from a cut.
            tcp().expires_after(closeNotifyWait);
            stream_.async_shutdown([self = self()](beast::error_code) { self->tcp().close(); });
        } else {
            beast::error_code ignored;
            if (lingering_) {
                tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
                tcp().expires_after(lingerAfterRefusal);
                return drain();
            }
            tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
            tcp().close();
        }
    }

    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(4096), [self = self()](beast::error_code error, size_t) {
            if (error) return self->tcp().close();
            self->drain();
        });
    }

    HttpServer::Core& core_;
    HttpServer::Core::Loop& loop_;
    Stream stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::span_body<const char>> response_;
    std::string text_; // the body of an endpoint's answer, while it is written
    std::vector<std::pair<std::string, std::string>> extraHeaders_; // for the next answer only
    std::string path_;
    bool answering_ = false;
    bool lingering_ = false;
};

} // namespace

bool HttpServer::Core::admit(const std::string& address) {
    std::lock_guard lock(connectionsMutex_);
    if (openConnections_ >= connectionLimit_) return false;
    int& fromAddress = perAddress_[address];
    if (options.maxConnectionsPerAddress > 0 && fromAddress >= options.maxConnectionsPerAddress) return false;
    ++fromAddress;
    ++openConnections_;
    return true;
}

void HttpServer::Core::leave(Connection* connection, const std::string& address) {
    std::lock_guard lock(connectionsMutex_);
    connections_.erase(connection);
    --openConnections_;
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

void HttpServer::Core::logLine(Loop& loop, const std::string& line) {
    loop.logLines += line;
    if (loop.logLines.size() >= accessLogChunk) {
        accessLog->write(loop.logLines);
        loop.logLines.clear();
    }
}

void HttpServer::Core::flushLog(Loop& loop) {
    if (!loop.logLines.empty()) accessLog->write(loop.logLines);
    loop.logLines.clear();
    accessLog->flush();
    if (stopping) return;
    loop.logTimer.expires_after(accessLogPeriod);
    loop.logTimer.async_wait([this, &loop](beast::error_code error) {
        if (!error) flushLog(loop);
    });
}

template <typename Stream> void HttpServer::Core::open(Loop& loop, tcp::socket socket, std::string address) {
    auto session = std::make_shared<Session<Stream>>(*this, loop, std::move(socket), std::move(address));
    {
        std::lock_guard lock(connectionsMutex_);
        connections_.emplace(session.get(), session);
    }
    session->start();
}

// Each network thread accepts on a listening socket of its own (the kernel spreads new
// connections among them), so handshakes never queue behind one thread.
void HttpServer::Core::accept(Loop& loop) {
    loop.acceptor.async_accept([this, &loop](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || stopping) return;
        if (error) {
            // Out of descriptors or buffers: wait a moment instead of spinning on the error.
            Log::warning("accepting a connection failed: " + error.message());
            loop.acceptPause.expires_after(std::chrono::milliseconds(50));
            loop.acceptPause.async_wait([this, &loop](beast::error_code waited) {
                if (!waited && !stopping) accept(loop);
            });
            return;
        }
        beast::error_code ignored;
        auto peer = socket.remote_endpoint(ignored);
        std::string address = peer.address().to_string();
        if (!admit(address)) {
            socket.close(ignored);
        } else {
            socket.set_option(tcp::no_delay(true), ignored);
            if (loop.tls)
                open<beast::ssl_stream<beast::tcp_stream>>(loop, std::move(socket), std::move(address));
            else
                open<beast::tcp_stream>(loop, std::move(socket), std::move(address));
        }
        accept(loop);
    });
}

// A TLS context for one network thread, in a library context of its own. Every thread's contexts
// share one set of session-ticket keys, so a client resumes on whichever thread it reaches.
static Result<void> setUpTls(HttpServer::Core::Loop& loop, const CertificateFiles& certificate,
                             const unsigned char (&ticketKeys)[80]) {
    loop.crypto.reset(OSSL_LIB_CTX_new());
    SSL_CTX* context =
        loop.crypto ? SSL_CTX_new_ex(loop.crypto.get(), nullptr, TLS_server_method()) : nullptr;
    if (!context) return Error{"cannot set up TLS"};
    loop.tls.emplace(context);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
    beast::error_code error;
    loop.tls->use_certificate_chain_file(certificate.certificate.string(), error);
    if (!error)
        loop.tls->use_private_key_file(certificate.privateKey.string(), net::ssl::context::pem, error);
    if (error) return Error{"cannot load the certificate (run amorelle-server init)"};
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // No shared session cache, whose one lock every handshake on every thread would take; a
    // returning client resumes with a session ticket, which needs no server state.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    if (SSL_CTX_set_tlsext_ticket_keys(context, const_cast<unsigned char*>(ticketKeys), sizeof ticketKeys) !=
        1)
        return Error{"cannot set up TLS session tickets"};
    return {};
}

Result<int> HttpServer::Core::bind() {
    int threads = options.networkThreads > 0 ? options.networkThreads : usableCores();
    for (int i = 0; i < threads; ++i) loops.push_back(std::make_unique<Loop>());
    if (!options.plainHttp) {
        unsigned char ticketKeys[80];
        if (RAND_bytes(ticketKeys, sizeof ticketKeys) != 1) return Error{"no secure random source"};
        for (auto& loop : loops)
            if (auto ready = setUpTls(*loop, options.certificate, ticketKeys); !ready)
                return Error{ready.error()};
        OPENSSL_cleanse(ticketKeys, sizeof ticketKeys);
    }
    if (options.contentDir) {
        auto loaded = ContentFiles::load(*options.contentDir);
        if (!loaded) return Error{loaded.error()};
        content = std::move(*loaded);
    }
    if (options.webDir) {
        auto loaded = WebFiles::load(*options.webDir);
        if (!loaded) return Error{loaded.error()};
        web = std::move(*loaded);
    }
    if (!options.accessLog.empty()) accessLog = std::make_unique<AccessLog>(options.accessLog);

    // Each connection is a descriptor: take the hard limit, and keep a reserve below it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    rlim_t available =
        files.rlim_cur > 2 * reservedDescriptors ? files.rlim_cur - reservedDescriptors : files.rlim_cur / 2;
    connectionLimit_ = static_cast<int>(std::min<rlim_t>(available, 1'000'000));
    if (options.maxConnections > 0) connectionLimit_ = std::min(connectionLimit_, options.maxConnections);

    beast::error_code error;
    tcp::resolver resolver(loops.front()->io);
    auto found = resolver.resolve(options.host, std::to_string(options.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, error);
    std::string where = options.host + ":" + std::to_string(options.port);
    if (error || found.empty()) return Error{"cannot listen on " + where};
    tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& first = loops.front()->acceptor;
    first.open(endpoint.protocol(), error);
    if (!error) first.set_option(net::socket_base::reuse_address(true), error);
    if (!error) first.bind(endpoint, error);
    if (!error) first.listen(net::socket_base::max_listen_connections, error);
    if (error) return Error{"cannot listen on " + where};
    for (size_t i = 1; i < loops.size(); ++i) {
        int shared = ::dup(first.native_handle());
        if (shared < 0) return Error{"cannot listen on " + where};
        loops[i]->acceptor.assign(endpoint.protocol(), shared, error);
        if (error) return Error{"cannot listen on " + where};
    }
    endpoint.port(first.local_endpoint().port());
    storage = std::make_unique<StorageQueue>(database, options.threads,
                                             static_cast<size_t>(std::max(1, options.queueLimit)));
    return static_cast<int>(endpoint.port());
}

void HttpServer::Core::run() {
    if (!stopping && storage) {
        for (auto& loop : loops) {
            accept(*loop);
            if (accessLog) flushLog(*loop);
        }
        auto serve = [this](Loop& loop) {
            for (;;) {
                try {
                    loop.io.run();
                    return;
                } catch (const std::exception& failure) {
                    Log::error(std::string("a connection failed: ") + failure.what());
                }
            }
        };
        std::vector<std::thread> threads;
        for (size_t i = 1; i < loops.size(); ++i) threads.emplace_back(serve, std::ref(*loops[i]));
        serve(*loops.front());
        for (auto& thread : threads) thread.join();
    }
    if (storage) storage->finish();
    if (accessLog) {
        for (auto& loop : loops) accessLog->write(loop->logLines);
        accessLog->flush();
    }
}

// No new connections; each one waiting for a request closes, each one being answered closes
// once its answer is written, and run() returns when the last is gone.
void HttpServer::Core::stop() {
    stopping = true;
    for (auto& loop : loops) {
        net::post(loop->io, [&loop = *loop] {
            beast::error_code ignored;
            loop.acceptor.close(ignored);
            loop.acceptPause.cancel();
            loop.logTimer.cancel();
        });
    }
    std::vector<std::shared_ptr<Connection>> open;
    {
        // Collected first: the last hold of a connection may end here, and its leaving takes the lock.
        std::lock_guard lock(connectionsMutex_);
        for (auto& [raw, weak] : connections_)
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
    for (auto& connection : open)
        net::post(connection->executor(), [connection] { connection->closeUnlessAnswering(); });
}

HttpServer::HttpServer(Endpoints& endpoints, Database& database, const ServerClock& clock,
                       HttpOptions options)
    : core_(std::make_unique<Core>(endpoints, database, clock, std::move(options))) {}

HttpServer::~HttpServer() {
    if (core_->accessLog) core_->accessLog->flush();
}

Result<int> HttpServer::bind() {
    return core_->bind();
}

void HttpServer::run() {
    core_->run();
}

void HttpServer::stop() {
    core_->stop();
}

} // namespace amorelle::gameserver
