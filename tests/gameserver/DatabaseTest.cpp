// The storage itself: concurrent transactions, some refused or failing, on both engines.
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace amorelle::gameserver::testing {
namespace {

class DatabaseTest : public ::testing::TestWithParam<Backend> {};

TEST_P(DatabaseTest, EachTransactionStandsOrFallsAlone) {
    TempDir dir;
    auto database = openBackend(GetParam(), dir);
    constexpr int count = 60;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            auto outcome = database->transact([&](SqlSession& sql) {
                sql.execute("INSERT INTO settings (name, value) VALUES (?, 'x')",
                            {"key" + std::to_string(i)});
                if (i % 3 == 1) return Commit::No;
                if (i % 3 == 2) throw SqlError("this one fails after writing");
                return Commit::Yes;
            });
            if (outcome.ok()) ++succeeded;
            EXPECT_EQ(outcome.ok(), i % 3 != 2);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(succeeded.load(), 2 * count / 3);
    int64_t kept = -1;
    std::string names;
    ASSERT_TRUE(database
                    ->read([&](SqlSession& sql) {
                        kept = sql.query("SELECT COUNT(*) FROM settings").at(0).integer(0);
                        for (const SqlRow& row : sql.query("SELECT name FROM settings")) {
                            int index = std::stoi(row.text(0).substr(3));
                            EXPECT_EQ(index % 3, 0) << "a refused or failed transaction left " << row.text(0);
                        }
                    })
                    .ok());
    EXPECT_EQ(kept, count / 3);
}

TEST_P(DatabaseTest, AStatementErrorIsAFailureNotACrash) {
    TempDir dir;
    auto database = openBackend(GetParam(), dir);
    auto outcome = database->transact([](SqlSession& sql) {
        sql.execute("INSERT INTO no_such_table VALUES (1)");
        return Commit::Yes;
    });
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(database->read([](SqlSession& sql) { sql.query("SELECT nothing FROM nowhere"); }).ok());
    EXPECT_TRUE(database->read([](SqlSession& sql) { sql.query("SELECT 1"); }).ok())
        << "and the storage goes on";
}

TEST(SqliteDatabase, ReopeningKeepsTheSchemaVersion) {
    TempDir dir;
    std::string location = "sqlite:" + (dir.path() / "again.db").string();
    { ASSERT_TRUE(openDatabase(location).ok()); }
    auto again = openDatabase(location);
    ASSERT_TRUE(again.ok());
    int64_t version = 0;
    ASSERT_TRUE((*again)
                    ->read([&](SqlSession& sql) {
                        version = sql.query("SELECT MAX(version) FROM schema_version").at(0).integer(0);
                    })
                    .ok());
    EXPECT_EQ(version, newestSchemaVersion());
    EXPECT_FALSE(openDatabase("mysql://nope").ok());
}

TEST(SqliteDatabase, TheLogIsCopiedBackWhileWritesGoOn) {
    TempDir dir;
    std::filesystem::path file = dir.path() / "log.db";
    auto database = openDatabase("sqlite:" + file.string());
    ASSERT_TRUE(database.ok());
    // Writes without a pause, each commit adding a row of three pages or more to the log: left
    // alone, they would grow it past ninety megabytes.
    constexpr int commits = 4000;
    constexpr uintmax_t written = commits * 3 * (4096 + 24);
    std::string value(10000, 'x');
    for (int i = 0; i < commits; ++i) {
        ASSERT_TRUE((*database)
                        ->transact([&](SqlSession& sql) {
                            sql.execute("INSERT INTO settings (name, value) VALUES (?, ?)",
                                        {"key" + std::to_string(i), value});
                            return Commit::Yes;
                        })
                        .ok());
    }
    std::error_code error;
    uintmax_t logBytes = std::filesystem::file_size(file.string() + "-wal", error);
    ASSERT_FALSE(error);
    EXPECT_LT(logBytes, written / 2);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, DatabaseTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, DatabaseTest, ::testing::Values(Backend::Postgres));

} // namespace
} // namespace amorelle::gameserver::testing
