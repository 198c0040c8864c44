// The storage itself: concurrent transactions, some refused or failing, on both engines.
#include "support/PostgresCluster.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

namespace amorelle::gameserver::testing {
namespace {

// Carries only the engine as its parameter; the instantiations at the end of the file run each of
// its tests once on SQLite and once on PostgreSQL.
class DatabaseTest : public ::testing::TestWithParam<Backend> {};

// Sixty threads each run one transaction, whose number modulo 3 decides its end: 0 commits, 1
// refuses, 2 throws. Only the first kind may leave a row.
TEST_P(DatabaseTest, EachTransactionStandsOrFallsAlone) {
    TempDir dir;
    auto database = openBackend(GetParam(), dir);
    constexpr int count = 60;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            auto outcome = database->transact([&](SqlSession& sql) {
                // Each thread inserts a key of its own, so no transaction can fail because of
                // another's row.
                sql.execute("INSERT INTO settings (name, value) VALUES (?, 'x')",
                            {"key" + std::to_string(i)});
                if (i % 3 == 1) return Commit::No;
                if (i % 3 == 2) throw SqlError("this one fails after writing");
                return Commit::Yes;
            });
            if (outcome.ok()) ++succeeded;
            // A refusal counts as success: the transaction did what its body asked. Only the
            // throwing third reports a failure, and the exception does not leave transact.
            EXPECT_EQ(outcome.ok(), i % 3 != 2);
        });
    }
    for (auto& thread : threads) thread.join();
    // Committed and refused ones together: 2 * 60 / 3 = 40.
    EXPECT_EQ(succeeded.load(), 2 * count / 3);
    // Starts at -1, which no count can be, so a read that never ran cannot pass for a result.
    int64_t kept = -1;
    std::string names;
    ASSERT_TRUE(database
                    ->read([&](SqlSession& sql) {
                        kept = sql.query("SELECT COUNT(*) FROM settings").at(0).integer(0);
                        for (const SqlRow& row : sql.query("SELECT name FROM settings")) {
                            // Cuts off "key" and reads the number: "key12" gives 12, and 12 % 3 =
                            // 0 belongs to a committed transaction.
                            int index = std::stoi(row.text(0).substr(3));
                            EXPECT_EQ(index % 3, 0) << "a refused or failed transaction left " << row.text(0);
                        }
                    })
                    .ok());
    // The total is 60 / 3 = 20, which also shows that no committed row was lost; the loop above
    // only shows that no wrong row stayed.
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
    // A failing read is reported in the same way, and the read after it shows that the error did
    // not stick to the database.
    EXPECT_FALSE(database->read([](SqlSession& sql) { sql.query("SELECT nothing FROM nowhere"); }).ok());
    EXPECT_TRUE(database->read([](SqlSession& sql) { sql.query("SELECT 1"); }).ok())
        << "and the storage goes on";
}

// A transaction that fails at its start, or runs nothing, leaves its connection ready for the next
// one: PostgreSQL sends a transaction's BEGIN together with its first statement.
TEST_P(DatabaseTest, ATransactionFailingAtItsStartLeavesTheConnectionSound) {
    struct Case {
        const char* name;
        std::function<Commit(SqlSession&)> body;
        // What transact reports, not whether rows stay: the refused case below is true and still
        // leaves nothing.
        bool succeeds;
    };
    auto insert = [](SqlSession& sql, const char* name) {
        sql.execute("INSERT INTO settings (name, value) VALUES (?, 'x')", {std::string(name)});
    };
    const Case cases[] = {
        {"the first statement breaks a key",
         [&](SqlSession& sql) {
             insert(sql, "taken");
             return Commit::Yes;
         },
         false},
        {"the body throws before any statement",
         [](SqlSession&) -> Commit { throw SqlError("refused early"); }, false},
        {"the body runs no statement", [](SqlSession&) { return Commit::Yes; }, true},
        {"the second statement breaks a key",
         [&](SqlSession& sql) {
             // This row is written before the second insert fails, so the rollback has to take it
             // away again.
             insert(sql, "second");
             insert(sql, "taken");
             return Commit::Yes;
         },
         false},
        {"the first statement is refused after it ran",
         [&](SqlSession& sql) {
             insert(sql, "refused");
             return Commit::No;
         },
         true},
    };
    TempDir dir;
    auto database = openBackend(GetParam(), dir);
    // Puts the row "taken" in place first; the cases that break a key collide with it.
    ASSERT_TRUE(database
                    ->transact([&](SqlSession& sql) {
                        insert(sql, "taken");
                        return Commit::Yes;
                    })
                    .ok());
    for (int round = 0; round < 2; ++round) { // the second time with every statement prepared
        for (const Case& c : cases) {
            // The second round also depends on the first one's rollbacks: had "refused" been kept,
            // inserting it again would break the key and the case would no longer succeed.
            EXPECT_EQ(database->transact(c.body).ok(), c.succeeds) << c.name;
            // The name holds round and case, as in "after 0 the body runs no statement", so this
            // insert never meets an existing key and can fail only through the state the case left
            // behind.
            std::string name = "after " + std::to_string(round) + " " + c.name;
            EXPECT_TRUE(database
                            ->transact([&](SqlSession& sql) {
                                sql.execute("INSERT INTO settings (name, value) VALUES (?, 'x')", {name});
                                return Commit::Yes;
                            })
                            .ok())
                << "after " << c.name;
        }
    }
    int64_t kept = -1;
    ASSERT_TRUE(database
                    ->read([&](SqlSession& sql) {
                        // These two names were inserted only by transactions that then failed or
                        // were refused, so neither may exist after both rounds.
                        kept = sql.query("SELECT COUNT(*) FROM settings WHERE name IN ('second', 'refused')")
                                   .at(0)
                                   .integer(0);
                    })
                    .ok());
    EXPECT_EQ(kept, 0) << "a failed or refused transaction kept its first statement";
}

// Opens the same file twice. The first database is closed at the end of its block, so the second
// opening finds a finished schema and must leave its version at the newest.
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
    // A location with an unknown scheme is an error in the result.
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
    // A lower estimate of the log if nothing were copied back: 4096 bytes a page and 24 for its
    // frame header in SQLite's log, so 4000 * 3 * 4120 = 49,440,000 bytes.
    constexpr uintmax_t written = commits * 3 * (4096 + 24);
    // Two pages hold 8192 bytes at most, so a value of 10000 needs at least three.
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
    // Measured while the database is still open, since closing the last connection removes the
    // log. A missing file sets the error and ends the test.
    uintmax_t logBytes = std::filesystem::file_size(file.string() + "-wal", error);
    ASSERT_FALSE(error);
    // SQLite reuses the log from its beginning once it is copied back, so the file stays far
    // smaller than all that was written; the limit here is 24,720,000 bytes.
    EXPECT_LT(logBytes, written / 2);
}

// Rows of the settings table as another connection sees them: what is on disk.
int64_t committedSettings(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // Stays -1 if opening, preparing or stepping fails, so a failure is never mistaken for an
    // empty table.
    int64_t count = -1;
    // Read only, so that looking neither creates the file nor changes it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM settings", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        // The statement must be finalized before the connection closes, or SQLite refuses the
        // close; finalizing null does nothing.
        sqlite3_finalize(statement);
    }
    // Needed after a failed open too, because SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return count;
}

// A work run on the writer, and what its own transaction does.
// A refused transaction succeeds without leaving its writes; a throwing one fails alone. A lone
// statement runs without a transaction of its own: one breaking a key fails alone too.
enum class Step {
    Writes,
    Refuses,
    Throws,
    // Reads in the middle of the group, and must see rows that the earlier works wrote but that
    // are not yet committed.
    ReadsWhatCameBefore,
    // Runs a ROLLBACK inside its transaction, which takes the group's shared transaction away from
    // under the other works.
    EndsTheTransaction,
    WritesAlone,
    // Inserts "key0", which the first work of the group has already written.
    BreaksAKeyAlone
};

struct WriterCase {
    const char* name;
    std::vector<Step> works; // queued together, so they share one group
    bool committed;          // what every work of the group hears
    // Rows in the settings table once the group has ended, as another connection counts them.
    int64_t rowsKept;
};

class WorkOnTheWriter : public ::testing::TestWithParam<std::tuple<WriterCase, Backend>> {};

// Holds the writer with one work, queues the case's works behind it as one group, then lets go.
// Each work's done call notes what it was told and how many rows another connection sees at that
// moment, so an answer given before the commit shows up as too few rows.
TEST_P(WorkOnTheWriter, HearsOnlyOnceItsGroupIsOnDisk) {
    const WriterCase& test = std::get<0>(GetParam());
    TempDir dir;
    std::filesystem::path file = dir.path() / "writer.db";
    bool onSqlite = std::get<1>(GetParam()) == Backend::Sqlite;
    std::string location = onSqlite ? "sqlite:" + file.string() : PostgresCluster::shared().freshDatabase();
    auto opened = openDatabase(location, 4);
    ASSERT_TRUE(opened.ok()) << opened.error();
    Database& database = **opened;
    // What another connection sees: what is on disk. PostgreSQL's through a second pool, SQLite's
    // through the file itself (its one writer is the thread that hears).
    std::unique_ptr<Database> observer;
    if (!onSqlite) observer = std::move(openDatabase(location, 1).value());
    // Gives -1 when the read fails, which matches no expected count.
    auto committedRows = [&]() -> int64_t {
        if (onSqlite) return committedSettings(file);
        int64_t rows = -1;
        if (!observer->read(
                [&](SqlSession& sql) { rows = sql.query("SELECT COUNT(*) FROM settings").at(0).integer(0); }))
            return -1;
        return rows;
    };
    // Every work acts on one account, so all of them run on one writer, in one group.
    constexpr std::string_view account = "one-account";

    // The first work holds the writer, in a group of its own, until the others are queued behind it.
    std::promise<void> holding, queued, heldDone;
    // This work has no listener, so the listener's calls come from the group under test alone.
    ASSERT_TRUE(database.runOnWriter(
        [&] {
            holding.set_value();
            queued.get_future().wait();
        },
        [&](bool) { heldDone.set_value(); }, nullptr, account));
    // Without this wait the works below could be queued before the writer has taken the first one,
    // and might share its group.
    holding.get_future().wait();
    struct Heard {
        // Empty until the done call, so a work that was never answered differs from one that heard
        // false.
        std::optional<bool> committed;
        bool ownOutcome = false;
        int64_t onDiskWhenHeard = -1;
        std::promise<void> done;
    };
    // Sized once: the queued works and their done calls keep references to these elements.
    std::vector<Heard> heard(test.works.size());
    // Named by every queued work: told once, after the group's last done call.
    struct Listener final : Database::GroupListener {
        const std::vector<Heard>* heard = nullptr;
        int calls = 0;
        size_t heardBeforeFirstCall = 0;
        std::promise<void> told;
        void groupAnswered() override {
            // Every call is counted, but only the first one looks at the works and sets the
            // promise, which would throw if set twice.
            if (calls++ > 0) return;
            // Adds 1 for each work already answered; the sum equals the group's size only if all
            // done calls came before this one.
            for (const Heard& each : *heard) heardBeforeFirstCall += each.committed.has_value();
            told.set_value();
        }
    } listener;
    listener.heard = &heard;
    for (size_t i = 0; i < test.works.size(); ++i) {
        Step step = test.works[i];
        Heard& mine = heard[i];
        // Runs on the writer after this loop turn has ended, so step and index are copied; the
        // references point to objects that outlive the group.
        auto work = [&database, &mine, step, i] {
            std::string key = "key" + std::to_string(i);
            if (step == Step::WritesAlone || step == Step::BreaksAKeyAlone) {
                auto changed = database.executeAlone("INSERT INTO settings (name, value) VALUES (?, 'x')",
                                                     {step == Step::WritesAlone ? key : std::string("key0")});
                // One changed row is required as well as success, so a statement that ran without
                // inserting does not pass.
                mine.ownOutcome = changed.ok() && *changed == 1;
                return;
            }
            if (step == Step::ReadsWhatCameBefore) {
                int64_t rows = -1;
                mine.ownOutcome = database
                                      .read([&](SqlSession& sql) {
                                          rows = sql.query("SELECT COUNT(*) FROM settings").at(0).integer(0);
                                      })
                                      .ok() &&
                                  rows > 0;
                return;
            }
            mine.ownOutcome =
                database
                    .transact([&](SqlSession& sql) {
                        sql.execute("INSERT INTO settings (name, value) VALUES (?, 'x')", {key});
                        if (step == Step::Refuses) return Commit::No;
                        if (step == Step::Throws) throw SqlError("this one fails after writing");
                        if (step == Step::EndsTheTransaction) sql.script("ROLLBACK");
                        return Commit::Yes;
                    })
                    .ok();
        };
        ASSERT_TRUE(database.runOnWriter(
            work,
            [&mine, &committedRows](bool committed) {
                mine.committed = committed;
                // Counted before the promise is set: the test's thread reads this field as soon as
                // the wait returns.
                mine.onDiskWhenHeard = committedRows();
                mine.done.set_value();
            },
            &listener, account));
    }
    // Only now is the whole group queued, and the first work may end.
    queued.set_value();
    heldDone.get_future().wait();
    for (size_t i = 0; i < heard.size(); ++i) {
        heard[i].done.get_future().wait();
        Step step = test.works[i];
        EXPECT_EQ(heard[i].committed, test.committed) << "work " << i;
        // The expected number is the whole group's, even for its first work: all answers wait for
        // the one commit. In a lost group it is 0.
        EXPECT_EQ(heard[i].onDiskWhenHeard, test.rowsKept)
            << "work " << i << " heard before its group was on disk";
        // In a lost group a work's own outcome is not checked, since it may have succeeded before
        // the group's transaction was gone.
        if (test.committed) {
            EXPECT_EQ(heard[i].ownOutcome, step != Step::Throws && step != Step::BreaksAKeyAlone)
                << "work " << i;
        }
    }
    listener.told.get_future().wait();
    EXPECT_EQ(listener.heardBeforeFirstCall, heard.size());
    EXPECT_EQ(committedRows(), test.rowsKept);
    // The writer has moved on to the read below only after the group's last call.
    EXPECT_TRUE(database.read([](SqlSession& sql) { sql.query("SELECT 1"); }).ok());
    // Checked only after the read above, when a second call would already have come.
    EXPECT_EQ(listener.calls, 1);
    // A caller on a thread of its own still has its transactions run beside the works.
    EXPECT_TRUE(database.read([](SqlSession& sql) { sql.query("SELECT 1"); }).ok());
}

// In the first case works 0, 4 and 5 leave key0, key4 and key5, so 3 rows stay; the refused,
// throwing, reading and key-breaking works add none. In the second, key0 and key3 stay. The third
// loses all of its rows to the ROLLBACK.
const WriterCase writerCases[] = {
    {"EachStandsOrFallsAlone",
     {Step::Writes, Step::Refuses, Step::Throws, Step::ReadsWhatCameBefore, Step::Writes, Step::WritesAlone,
      Step::BreaksAKeyAlone},
     true,
     3},
    // A statement the writer has not run before, right after one that failed.
    {"AFailedStatementLeavesTheNextOneSound",
     {Step::Writes, Step::BreaksAKeyAlone, Step::ReadsWhatCameBefore, Step::Writes},
     true,
     2},
    {"ATransactionEndedUnderTheGroupLosesItWhole",
     {Step::Writes, Step::Writes, Step::EndsTheTransaction, Step::Writes},
     false,
     0}};
// The case's name is enough, since each instantiation below has a single engine and its prefix
// says which.
std::string writerCaseName(const ::testing::TestParamInfo<std::tuple<WriterCase, Backend>>& info) {
    return std::get<0>(info.param).name;
}
INSTANTIATE_TEST_SUITE_P(Sqlite, WorkOnTheWriter,
                         ::testing::Combine(::testing::ValuesIn(writerCases),
                                            ::testing::Values(Backend::Sqlite)),
                         writerCaseName);
INSTANTIATE_TEST_SUITE_P(Postgres, WorkOnTheWriter,
                         ::testing::Combine(::testing::ValuesIn(writerCases),
                                            ::testing::Values(Backend::Postgres)),
                         writerCaseName);

// Two servers on one PostgreSQL, each writing a group that locks two rows in the other's order:
// a deadlock. The part that loses fails alone and at once, its group is written there and then so
// the other server's group goes on, and the work queued behind it runs in the next group.
class WritersOfTwoServers : public ::testing::TestWithParam<Backend> {};

// Each server's group updates its first row, waits until the other has done the same, then tries
// the row the other holds. Neither can go on until PostgreSQL breaks the circle by failing one of
// the two updates.
TEST_P(WritersOfTwoServers, ADeadlockFailsOnePartAndBothGroupsGoOn) {
    std::string location = PostgresCluster::shared().freshDatabase();
    auto first = openDatabase(location, 4);
    auto second = openDatabase(location, 4);
    ASSERT_TRUE(first.ok() && second.ok());
    // The rows must exist beforehand, because an UPDATE locks only rows it finds.
    for (const char* name : {"x", "y"})
        ASSERT_TRUE(
            (*first)->executeAlone("INSERT INTO settings (name, value) VALUES (?, '-')", {name}).ok());

    struct Server {
        Database* database;
        const char* firstRow;
        const char* secondRow;
        std::promise<void> holding, release, hasFirstRow;
        // Counts how often the work ran, which shows whether the losing update was tried again.
        std::atomic<int> secondRowTries{0};
        bool secondRowWritten = false, afterWritten = false;
        std::vector<bool> committed;
        std::promise<void> allHeard;
    };
    Server servers[2];
    servers[0].database = first->get();
    servers[0].firstRow = "x";
    servers[0].secondRow = "y";
    servers[1].database = second->get();
    servers[1].firstRow = "y";
    servers[1].secondRow = "x";
    auto update = [](Database& database, const char* row, const std::string& value) {
        return database
            .transact([&](SqlSession& sql) {
                // The row lock taken here lasts until the surrounding transaction ends, which for
                // a work in a group is the group's commit, not the end of this call.
                sql.execute("UPDATE settings SET value = ? WHERE name = ?", {value, std::string(row)});
                return Commit::Yes;
            })
            .ok();
    };
    for (int i = 0; i < 2; ++i) {
        Server& me = servers[i];
        Server& other = servers[1 - i];
        std::string value = "server" + std::to_string(i);
        auto heard = [&me](bool committed) {
            me.committed.push_back(committed);
            // Four works are queued for each server: the holder, the two updates and the insert.
            // The last answer releases the waiting test.
            if (me.committed.size() == 4) me.allHeard.set_value();
        };
        // The first work holds the writer until the three after it are queued, so they share a group.
        ASSERT_TRUE(me.database->runOnWriter(
            [&me] {
                me.holding.set_value();
                me.release.get_future().wait();
            },
            heard));
        me.holding.get_future().wait();
        ASSERT_TRUE(me.database->runOnWriter(
            [&, value] {
                ASSERT_TRUE(update(*me.database, me.firstRow, value));
                me.hasFirstRow.set_value();
                // Without this meeting point one server could finish its group before the other
                // took a row, and there would be no deadlock. Each promise is set before the
                // other's is awaited, so the two works cannot block each other here.
                other.hasFirstRow.get_future().wait();
            },
            heard));
        ASSERT_TRUE(me.database->runOnWriter(
            [&, value] {
                ++me.secondRowTries;
                // Server 0 holds "x" and asks for "y", server 1 holds "y" and asks for "x". The
                // result is kept instead of asserted, as either server may lose.
                me.secondRowWritten = update(*me.database, me.secondRow, value);
            },
            heard));
        ASSERT_TRUE(me.database->runOnWriter(
            [&, value] {
                // Inserts a row named "server0" or "server1" with the value "after", so the two
                // servers' rows never collide.
                me.afterWritten =
                    me.database
                        ->executeAlone("INSERT INTO settings (name, value) VALUES (?, 'after')", {value})
                        .ok();
            },
            heard));
    }
    // Both are released only after both queues are full, since a group already running would wait
    // for a partner not yet queued.
    for (Server& server : servers) server.release.set_value();
    for (Server& server : servers) server.allHeard.get_future().wait();
    // The two flags add up as 0 or 1 each: 2 would mean that no deadlock happened, 0 that both
    // updates were lost.
    EXPECT_EQ(servers[0].secondRowWritten + servers[1].secondRowWritten, 1)
        << "the deadlock's loser fails alone";
    for (const Server& server : servers) {
        EXPECT_EQ(server.secondRowTries.load(), 1)
            << "a part that lost a deadlock is not run again in its group";
        EXPECT_TRUE(server.afterWritten) << "the work behind the loser runs in the next group";
        // The loser hears true as well: a done call tells whether the group was committed, while
        // the work's own failure shows only in its own result.
        EXPECT_EQ(server.committed, std::vector<bool>(4, true));
    }
    int64_t after = -1;
    ASSERT_TRUE((*first)
                    ->read([&](SqlSession& sql) {
                        after =
                            sql.query("SELECT COUNT(*) FROM settings WHERE value = 'after'").at(0).integer(0);
                    })
                    .ok());
    EXPECT_EQ(after, 2);
}

// Only PostgreSQL is used, because the test needs locks on single rows, which SQLite does not
// have.
INSTANTIATE_TEST_SUITE_P(Postgres, WritersOfTwoServers, ::testing::Values(Backend::Postgres));

INSTANTIATE_TEST_SUITE_P(Sqlite, DatabaseTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, DatabaseTest, ::testing::Values(Backend::Postgres));

} // namespace
} // namespace amorelle::gameserver::testing
