/*
 * Turns the argument list into one run of the server, the making of its certificate, or one
 * administration command on its database. parseOptions sorts the arguments, and runCommandLine
 * picks serve, init or admin by the first plain word. Each of them opens the data directory first,
 * because the settings file, the certificate and the default database lie in it. A failure travels
 * up as a Result and ends in fail, which prints one line and gives the exit status 2. In serve the
 * order of steps matters: signals are blocked before threads start, and whatever can be refused is
 * refused before the stopping thread exists.
 */
#include "CommandLine.h"

#include "Accounts.h"
#include "Certificate.h"
#include "EconomySettings.h"
#include "HttpServer.h"
#include "NetworkSocialVerifier.h"
#include "PriceBook.h"
#include "ServerClock.h"
#include "SocialVerifier.h"
#include "endpoints/Endpoints.h"
#include "Files.h"
#include "ServerLog.h"
#include "storage/Database.h"
#include "server/wire/CodeText.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <pthread.h>
#include <thread>

namespace amorelle::gameserver {
namespace {

constexpr const char* usage = R"(usage:
  amorelle-server [--listen HOST:PORT] [--data-dir DIR] [--db sqlite:FILE | postgresql://...]
                  [--plain-http] [--content DIR] [--web DIR] [--threads N] [--db-connections N]
                  [--connections-per-address N]
  amorelle-server init [--data-dir DIR]      makes the certificate, prints the pinned key
  amorelle-server admin [--data-dir DIR] [--db ...] COMMAND
      code create CODE [--crystals N] [--keys N] [--expires UNIX_TIME] [--uses N]
      code list
      account show SERVER_ID
      config show
      config set NAME VALUE

Settings that are secrets never go on the command line: the ad network's shared secret comes from
AMORELLE_AD_SECRET or "ad_callback_secret" in DATA_DIR/server.json, and a database address with a
password from AMORELLE_DATABASE or "database" in the same file. Social log-in checks tokens with
AMORELLE_VK_SERVICE_TOKEN / "vk_service_token" and AMORELLE_FB_APP_TOKEN / "facebook_app_token",
which needs AMORELLE_FB_APP_ID / "facebook_app_id" beside it.
)";

// The sorted command line. Names keep their leading dashes, so lookups are written as
// value("--db"), not value("db").
struct Options {
    std::map<std::string, std::string> values; // --name value
    std::vector<std::string> flags;            // --name
    std::vector<std::string> words;            // everything else, in order
    bool has(const std::string& flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    std::optional<std::string> value(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// Options that take a value; the others are flags.
const std::vector<std::string> valued = {
    "--listen", "--data-dir", "--db",   "--db-connections",          "--content", "--threads", "--crystals",
    "--keys",   "--expires",  "--uses", "--connections-per-address", "--web"};
// An option must be listed here or in `valued` to be accepted at all; the list it stands in
// decides whether it consumes the next argument.
const std::vector<std::string> flagged = {"--plain-http", "--help"};

// Options and words may come in any order, since only the words keep their positions. Gives
// nothing and fills `problem` at the first argument it cannot place.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& problem) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            options.words.push_back(argument);
        } else if (std::find(flagged.begin(), flagged.end(), argument) != flagged.end()) {
            options.flags.push_back(argument);
        } else if (std::find(valued.begin(), valued.end(), argument) != valued.end()) {
            if (i + 1 >= arguments.size()) {
                problem = argument + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken as it stands, even if it begins with dashes, and the
            // index moves past it. A repeated option overwrites the earlier value, so the last one
            // wins.
            options.values[argument] = arguments[++i];
        } else {
            problem = "unknown option " + argument;
            return std::nullopt;
        }
    }
    return options;
}

// Accepts a decimal number only if it fills the whole text: "12x" stops after two of three
// characters and gives nothing. An empty text or one beyond 64 bits makes stoll throw, which also
// gives nothing. Negative numbers pass, so callers check the range themselves.
std::optional<int64_t> number(const std::string& text) {
    try {
        size_t used = 0;
        long long value = std::stoll(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The data directory and the settings file in it.
struct Site {
    std::filesystem::path dataDir;
    nlohmann::json file = nlohmann::json::object();

    // The environment wins over server.json, and a variable set to an empty text counts as unset.
    // A key that is absent or holds something other than a JSON string gives an empty text, so a
    // number written without quotes is not picked up.
    std::string setting(const char* environment, const char* key) const {
        if (const char* value = std::getenv(environment); value && *value) return value;
        auto it = file.find(key);
        return it != file.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
};

// $XDG_DATA_HOME/amorelle-server, beside the game's own folder.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "amorelle-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/amorelle-server";
    // With neither variable set, the folder is relative to the directory the program was started
    // in.
    return "amorelle-server-data";
}

// Makes the data directory if needed and reads server.json from it. All three commands pass
// through here, so even a command that only shows something can create the directory.
Result<Site> openSite(const Options& options) {
    Site site;
    site.dataDir = options.value("--data-dir").value_or(defaultDataDir().string());
    std::error_code error;
    // Answers true only when the directory was made just now; one that was there already keeps the
    // permissions it has.
    bool created = std::filesystem::create_directories(site.dataDir, error);
    if (error) return Error{"cannot create the data directory " + site.dataDir.string()};
    // The database, the logs and the certificate's key live here: the server's user alone enters.
    if (created)
        std::filesystem::permissions(site.dataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    if (error) return Error{"cannot restrict the data directory " + site.dataDir.string()};
    auto text = readFile(site.dataDir / "server.json");
    // The settings file is optional: when it cannot be read, the empty object stays and settings
    // come from the environment alone.
    if (text) {
        // With exceptions turned off, broken JSON yields a discarded value, which is not an object
        // either, so the check below catches both bad syntax and a wrong top level such as a list.
        site.file = nlohmann::json::parse(*text, nullptr, false);
        if (!site.file.is_object()) return Error{"server.json in the data directory is not a JSON object"};
    }
    return site;
}

// The address comes from --db, then from the environment or server.json, and last from an SQLite
// file in the data directory. `connections` is the caller's default, 1 for admin and 32 for serve,
// and --db-connections replaces it.
Result<std::unique_ptr<Database>> openSiteDatabase(const Options& options, const Site& site,
                                                   int connections) {
    std::string location = options.value("--db").value_or(site.setting("AMORELLE_DATABASE", "database"));
    if (location.empty()) location = "sqlite:" + (site.dataDir / "amorelle.db").string();
    auto count = number(options.value("--db-connections").value_or(std::to_string(connections)));
    if (!count || *count < 1 || *count > 1000) return Error{"--db-connections takes a number from 1 to 1000"};
    return openDatabase(location, static_cast<int>(*count));
}

// Returns the exit status, so that callers can report and leave in one statement.
int fail(std::ostream& err, const std::string& line) {
    err << "amorelle-server: " << line << "\n";
    return 2;
}

// Can be repeated: an existing pair is kept and its key printed again. The key is read back from
// the certificate file, so a new pair and an old one go the same way. Only the key goes to `out`;
// errors go to `err`.
int init(const Options& options, std::ostream& out, std::ostream& err) {
    auto site = openSite(options);
    if (!site) return fail(err, site.error());
    CertificateFiles files = certificateFilesIn(site->dataDir);
    if (auto made = ensureCertificate(files); !made) return fail(err, made.error());
    auto key = pinnedKeyOf(files.certificate);
    if (!key) return fail(err, key.error());
    out << *key << "\n";
    return 0;
}

// Runs one command against the database directly, without a server. words[0] is "admin" itself, so
// the command starts at words[1] and its arguments at words[3].
int admin(const Options& options, std::ostream& out, std::ostream& err) {
    const auto& words = options.words;
    auto site = openSite(options);
    if (!site) return fail(err, site.error());
    auto database = openSiteDatabase(options, *site, 1);
    if (!database) return fail(err, database.error());
    Database& db = **database;
    SystemServerClock clock;
    // Compares the words after "admin" with the expected ones and ignores what follows, so each
    // use also checks the exact count: "admin code create my_code" has 4 words. The subtraction
    // cannot wrap, because runCommandLine calls admin only when there is a first word.
    auto is = [&](std::initializer_list<const char*> expected) {
        if (words.size() - 1 < expected.size()) return false;
        size_t i = 1;
        for (const char* word : expected)
            if (words[i++] != word) return false;
        return true;
    };

    if (is({"code", "create"}) && words.size() == 4) {
        // Brought to lower case before the checks and the insert, so spellings that differ only in
        // case name one code.
        std::string code = lowerCaseCode(words[3]);
        // The game sends a code with "_" as a redemption code and anything else as a referral code.
        if (code.find('_') == std::string::npos || codeLength(code) <= 4 || codeLength(code) > 64)
            return fail(err, "a redemption code holds \"_\" and has 5 to 64 characters");
        std::optional<int64_t> values[4];
        const char* names[4] = {"--crystals", "--keys", "--expires", "--uses"};
        // An option left out counts as 0. A text such as "-1" parses as a number, so the sign
        // needs its own test.
        for (int i = 0; i < 4; ++i) {
            values[i] = number(options.value(names[i]).value_or("0"));
            if (!values[i] || *values[i] < 0)
                return fail(err, std::string(names[i]) + " takes a whole number");
        }
        int64_t now = clock.now();
        bool created = false;
        auto outcome = db.transact([&](SqlSession& sql) {
            // On a conflict with an existing code the INSERT adds no row, so the count is not 1
            // and the duplicate is reported below. The existing code keeps its amounts and limits.
            created =
                sql.execute("INSERT INTO codes (code, crystals, keys, expires_at, max_uses, created_at) "
                            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                            {code, *values[0], *values[1], *values[2], *values[3], now}) == 1;
            return Commit::Yes;
        });
        if (!outcome) return fail(err, outcome.error());
        if (!created) return fail(err, "the code " + code + " exists already");
        out << "created " << code << "\n";
        return 0;
    }
    if (is({"code", "list"}) && words.size() == 3) {
        auto outcome = db.transact([&](SqlSession& sql) {
            out << "code\tcrystals\tkeys\texpires\tuses\tlimit\n";
            for (const SqlRow& row : sql.query(
                     "SELECT code, crystals, keys, expires_at, uses, max_uses FROM codes ORDER BY code"))
                out << row.text(0) << "\t" << row.text(1) << "\t" << row.text(2) << "\t" << row.text(3)
                    << "\t" << row.text(4) << "\t" << row.text(5) << "\n";
            // Nothing was written, so there is nothing to commit; the other commands that only
            // show data end the same way.
            return Commit::No;
        });
        return outcome ? 0 : fail(err, outcome.error());
    }
    if (is({"account", "show"}) && words.size() == 4) {
        bool found = false;
        auto outcome = db.transact([&](SqlSession& sql) {
            // Takes the row lock although it only reads: balance changes take the same lock first,
            // so the record and the ledger lines printed after it belong together.
            auto account = lockAccountByUid(sql, words[3]);
            if (!account) return Commit::No;
            // The transaction ends with Commit::No whether or not the account exists, so this flag
            // is what tells the two cases apart afterwards.
            found = true;
            out << nlohmann::json(userRecord(*account, 0, episodeCounters(sql, account->id))).dump(2) << "\n";
            out << "ledger:\n";
            for (const SqlRow& row :
                 sql.query("SELECT at, crystals, keys, reason FROM ledger WHERE account_id = ? "
                           "ORDER BY id",
                           {account->id}))
                out << row.text(0) << "\t" << row.text(1) << "\t" << row.text(2) << "\t" << row.text(3)
                    << "\n";
            return Commit::No;
        });
        if (!outcome) return fail(err, outcome.error());
        return found ? 0 : fail(err, "no account " + words[3]);
    }
    if (is({"config", "show"}) && words.size() == 3) {
        EconomySettings settings;
        auto outcome = db.transact([&](SqlSession& sql) {
            auto loaded = loadEconomySettings(sql);
            if (loaded) settings = *loaded;
            return Commit::No;
        });
        if (!outcome) return fail(err, outcome.error());
        for (const auto& [name, value] : settings.asTexts()) out << name << "\t" << value << "\n";
        return 0;
    }
    if (is({"config", "set"}) && words.size() == 5) {
        // Name and value are handed on as typed; a refusal comes back as the error that is
        // printed.
        if (auto stored = storeEconomySetting(db, words[3], words[4]); !stored)
            return fail(err, stored.error());
        out << words[3] << " = " << words[4] << "\n";
        return 0;
    }
    return fail(err, "unknown admin command (see --help)");
}

// Runs the server until it is stopped, then returns 0. The objects below are destroyed in reverse
// order, so the server goes first, then the endpoints, and the database only after both; keep that
// order when adding one.
int serve(const Options& options, std::ostream& out, std::ostream& err) {
    // The settings are checked first, reading files only: a server refused here has started
    // nothing and changed nothing, not even its signal mask.
    auto site = openSite(options);
    if (!site) return fail(err, site.error());
    SocialCheckSettings socialSettings;
    socialSettings.vkServiceToken = site->setting("AMORELLE_VK_SERVICE_TOKEN", "vk_service_token");
    socialSettings.facebookAppToken = site->setting("AMORELLE_FB_APP_TOKEN", "facebook_app_token");
    socialSettings.facebookAppId = site->setting("AMORELLE_FB_APP_ID", "facebook_app_id");
    // debug_token answers for a token of any application: without our own id to compare, a token
    // issued to another application would log its holder in.
    if (!socialSettings.facebookAppToken.empty() && socialSettings.facebookAppId.empty())
        return fail(err, "the Facebook application token needs the application id too "
                         "(AMORELLE_FB_APP_ID or \"facebook_app_id\" in server.json)");

    // SIGTERM and SIGINT are taken by one thread, which stops the server; requests in flight
    // finish first. Blocked before any other thread starts (the storage's among them), since a
    // thread inherits the mask and one that does not block them would die of them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed raises SIGPIPE, which would end the whole
    // process; ignored, it leaves the write to fail with an error.
    std::signal(SIGPIPE, SIG_IGN);
    HttpOptions http;
    std::string listen =
        options.value("--listen").value_or(options.has("--plain-http") ? "127.0.0.1:8080" : "127.0.0.1:8443");
    // The last colon splits host from port, as an IPv6 host has colons of its own: "[::1]:8443"
    // gives "[::1]" and 8443, and the brackets are then taken off to leave "::1".
    size_t colon = listen.rfind(':');
    // The test for npos matters: npos + 1 wraps to 0, and a bare "8080" would be read as a port
    // with no host given.
    auto port = colon == std::string::npos ? std::nullopt : number(listen.substr(colon + 1));
    // Port 0 is allowed: the system then picks a free one, and the lines printed later show the
    // port that bind reports.
    if (!port || *port < 0 || *port > 65535) return fail(err, "--listen takes HOST:PORT");
    http.host = listen.substr(0, colon);
    if (http.host.size() > 2 && http.host.front() == '[' && http.host.back() == ']')
        http.host = http.host.substr(1, http.host.size() - 2);
    http.port = static_cast<int>(*port);
    http.plainHttp = options.has("--plain-http");
    if (auto threads = options.value("--threads")) {
        auto count = number(*threads);
        if (!count || *count < 1 || *count > 10000)
            return fail(err, "--threads takes a number from 1 to 10000");
        http.threads = static_cast<int>(*count);
    }
    // Behind a TLS proxy every player arrives from the proxy's address, so plain HTTP has no cap
    // per address unless one is asked for.
    http.maxConnectionsPerAddress = http.plainHttp ? 0 : 256;
    // An explicit value replaces either default, so a cap can be set for plain HTTP and lifted for
    // HTTPS with 0.
    if (auto perAddress = options.value("--connections-per-address")) {
        auto count = number(*perAddress);
        if (!count || *count < 0 || *count > 1'000'000)
            return fail(err, "--connections-per-address takes a number from 0 (no cap) to 1000000");
        http.maxConnectionsPerAddress = static_cast<int>(*count);
    }
    http.certificate = certificateFilesIn(site->dataDir);
    http.accessLog = site->dataDir / "access.log";
    // Set before the first line this function logs.
    Log::setFile(site->dataDir / "server.log");

    // Stays empty without --content.
    PriceBook prices;
    if (auto content = options.value("--content")) {
        auto loaded = PriceBook::load(*content);
        if (!loaded) return fail(err, loaded.error());
        prices = std::move(*loaded);
        http.contentDir = *content;
        Log::info("content from " + *content + ": " + std::to_string(prices.size()) + " priced items");
    } else {
        Log::info("no content given: paid unlocks are refused");
    }
    if (auto web = options.value("--web")) {
        // Checked at the start, so a wrong folder stops the server here instead of showing up as
        // missing pages later.
        if (!std::filesystem::is_regular_file(std::filesystem::path(*web) / "index.html"))
            return fail(err, "--web: " + *web + " holds no index.html (./scripts/web builds it)");
        http.webDir = *web;
        Log::info("the web version from " + *web + " under /play/");
    }
    // Plain HTTP neither needs nor makes a certificate. Failing to make one ends the start, but
    // failing to read the pinned key only leaves out the log line: a certificate with a key other
    // than RSA gets past this step.
    if (!http.plainHttp) {
        if (auto made = ensureCertificate(http.certificate); !made) return fail(err, made.error());
        if (auto key = pinnedKeyOf(http.certificate.certificate)) Log::info("pinned key " + *key);
    }

    auto database = openSiteDatabase(options, *site, 32);
    if (!database) return fail(err, database.error());
    SystemServerClock clock;
    // Warns only when both tokens are missing; with one of them set, nothing is logged about the
    // other.
    if (socialSettings.vkServiceToken.empty() && socialSettings.facebookAppToken.empty())
        Log::warning("no social network tokens: VK and Facebook log-ins are refused");
    NetworkSocialVerifier social(socialSettings);
    EconomySettingsCache settings(**database, std::chrono::seconds(5));
    std::string secret = site->setting("AMORELLE_AD_SECRET", "ad_callback_secret");
    if (secret.empty()) Log::warning("no ad callback secret: the ad network's callback is refused");
    Endpoints endpoints({**database, clock, prices, social, settings, secret});

    HttpServer server(endpoints, **database, clock, http);
    // Binding is separate from running, so an address in use is reported with an exit status
    // before anything claims to listen. This is also the last early return: once the thread below
    // exists, leaving without join would terminate the process.
    auto bound = server.bind();
    if (!bound) return fail(err, bound.error());
    // Whoever takes the server out of `running` first owns its stop: the signal's thread, or this
    // one once the server has ended by itself, which then wakes the other so that it ends too. The
    // server is not destroyed before a stop begun on the signal's thread has returned.
    std::atomic<HttpServer*> running{&server};
    std::thread stopper([&running, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // The exchange hands the pointer to one side only. If the main thread took it first, this
        // finds null and the thread just ends.
        if (HttpServer* stopping = running.exchange(nullptr)) {
            Log::info("stopping");
            stopping->stop();
        }
    });
    // endl flushes, so whoever waits for this line sees it before run blocks.
    out << "listening on " << (http.plainHttp ? "http://" : "https://") << http.host << ":" << *bound
        << std::endl;
    Log::info("listening on " + http.host + ":" + std::to_string(*bound));
    // Blocks until the server has ended, by a stop or by itself. In the second case the pointer is
    // still set, and the SIGTERM sent below releases the thread from sigwait; without it the join
    // would wait for a signal from outside.
    server.run();
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): blocked and taken by sigwait, it ends nothing
    if (running.exchange(nullptr)) pthread_kill(stopper.native_handle(), SIGTERM);
    // After a stop by signal, this waits until stop() has returned, since `server` is destroyed
    // when the function ends.
    stopper.join();
    Log::info("stopped");
    return 0;
}

} // namespace

// Options are parsed in full before anything else, so an unknown one is an error even beside
// --help, while a valid --help wins over every command.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::string problem;
    auto options = parseOptions(arguments, problem);
    if (!options) return fail(err, problem + " (see --help)");
    if (options->has("--help")) {
        out << usage;
        return 0;
    }
    // No plain word means serving; options alone do not change that.
    if (options->words.empty()) return serve(*options, out, err);
    const std::string& command = options->words.front();
    if (command == "init" && options->words.size() == 1) return init(*options, out, err);
    if (command == "admin") return admin(*options, out, err);
    return fail(err, "unknown command " + command + " (see --help)");
}

} // namespace amorelle::gameserver
