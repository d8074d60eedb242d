// The persistent store: round trip, kinds, listing, batches, a killed writer, damaged and unopenable files.
#include "platform/prefs/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

using platform::KeyValueStore;
using platform::StoreEntry;
namespace fs = std::filesystem;

// Each test gets an empty folder of its own. The process id and test name in its path keep test
// processes that run side by side from sharing a store.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetConsole(false);
        m_Dir = fs::path(testing::TempDir()) / ("kvstore_" + std::to_string(::getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that was cut short could bear the same name, and its
        // store would spoil the tests that expect an empty one.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        m_Path = (m_Dir / "store.db").string();
    }
    void TearDown() override {
        // The error code overloads are used so that a failed cleanup is ignored and does not throw
        // out of TearDown.
        std::error_code ignored;
        fs::permissions(m_Dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_Dir, ignored);
    }
    // Reads in binary mode so that files can be compared byte for byte. A file that can't be
    // opened reads as an empty string.
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    fs::path m_Dir;
    std::string m_Path;
};

TEST_F(KeyValueStoreTest, AbsentKeysReadAsDefaults) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    EXPECT_EQ(0, store.GetInt("none"));
    EXPECT_EQ(0.0f, store.GetFloat("none"));
    EXPECT_EQ("", store.GetString("none"));
    // A caller's default replaces the built-in one for an absent key, and none of these reads may
    // create the key.
    EXPECT_EQ(7, store.GetInt("none", 7));
    EXPECT_EQ("d", store.GetString("none", "d"));
    EXPECT_FALSE(store.HasKey("none"));
    EXPECT_TRUE(store.Entries().empty());  // reading writes nothing
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopen) {
    // Quotes, a semicolon, SQL text, a newline and bytes above 0x7F would upset a statement pasted
    // together from text. The string is used both as a value and as a key.
    const std::string awkward = "it's \"quoted\"; DROP TABLE kv; --\n\xE4\xBD\xA0\xE5\xA5\xBD";
    {
        // The store is not closed by hand: leaving the scope destroys it, and the data has to be
        // in the file by then.
        KeyValueStore store;
        ASSERT_TRUE(store.Open(m_Path));
        store.SetInt("DefineAccount_AccountData_Gold", 50);
        store.SetInt("min", INT32_MIN);
        store.SetFloat("f", 0.1f);
        store.SetString("s", awkward);
        store.SetString(awkward, "key too");
        store.SetString("empty", "");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    EXPECT_EQ(50, store.GetInt("DefineAccount_AccountData_Gold"));
    EXPECT_EQ(INT32_MIN, store.GetInt("min"));
    EXPECT_EQ(0.1f, store.GetFloat("f"));  // bit-exact
    EXPECT_EQ(awkward, store.GetString("s"));
    EXPECT_EQ("key too", store.GetString(awkward));
    // GetString gives an empty string for an absent key as well, so only HasKey can show that the
    // empty value was stored.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(KeyValueStoreTest, ASetReplacesValueAndKind) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    store.SetInt("k", 5);
    // Writing another kind under the same key replaces the whole entry. The old int is gone, not
    // kept beside the new text.
    store.SetString("k", "text");
    EXPECT_EQ(0, store.GetInt("k"));  // another kind reads as the default
    EXPECT_EQ(-1, store.GetInt("k", -1));
    EXPECT_EQ("text", store.GetString("k"));
    store.SetFloat("k", 2.5f);
    EXPECT_EQ("", store.GetString("k"));
    // The same object is closed and opened again, so this also checks that a store can be reused
    // after Close.
    store.Close();
    ASSERT_TRUE(store.Open(m_Path));
    EXPECT_EQ(2.5f, store.GetFloat("k"));
    // One entry after three writes shows that the key is held once, with the kind of the last
    // write.
    ASSERT_EQ(1u, store.Entries().size());
    EXPECT_EQ("float", store.Entries()[0].kind);
}

TEST_F(KeyValueStoreTest, EntriesAreSortedWithKinds) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    // The keys are written out of order, b before a, so sorted output can't come from insertion
    // order.
    store.SetString("b", "x y");
    store.SetInt("a", -3);
    store.SetFloat("c", 0.1f);
    store.SetFloat("d", 1.0f);
    std::vector<StoreEntry> entries = store.Entries();
    ASSERT_EQ(4u, entries.size());
    // Floats are listed in a short form: 0.1f reads 0.1, not the longer decimal of its exact
    // value, and 1.0f reads 1 without a fraction.
    const StoreEntry expected[] = {{"a", "int", "-3"}, {"b", "string", "x y"}, {"c", "float", "0.1"}, {"d", "float", "1"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(expected[i].key, entries[i].key);
        EXPECT_EQ(expected[i].kind, entries[i].kind);
        EXPECT_EQ(expected[i].value, entries[i].value);
    }
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheFile) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(m_Path));
        store.SetInt("a", 1);
        store.SetString("b", "2");
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // A write after DeleteAll must survive while the two earlier keys stay gone, which the
        // reopened store below confirms.
        store.SetInt("c", 3);
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    ASSERT_EQ(1u, store.Entries().size());
    EXPECT_EQ(3, store.GetInt("c"));
}

TEST_F(KeyValueStoreTest, BatchIsAllOrNothing) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(m_Path));
        store.SetInt("gold", 1);
        // The inner batch doesn't commit by itself; both values become final when the outer batch
        // ends.
        store.Batch([&] {
            store.SetInt("gold", 2);
            store.Batch([&] { store.SetInt("star", 2); });  // joins the outer batch
        });
        // The exception has to pass through Batch to the caller, and by then both the changed and
        // the deleted key must read as before: gold 2, star 2.
        EXPECT_THROW(store.Batch([&] {
            store.SetInt("gold", 3);
            store.DeleteKey("star");
            throw std::runtime_error("abandon");
        }),
                     std::runtime_error);
        EXPECT_EQ(2, store.GetInt("gold"));
        EXPECT_EQ(2, store.GetInt("star"));
        // A harder case: DeleteAll sits between writes in the abandoned batch. Undoing it must
        // bring back both old keys, drop the new one and forget the star written after the
        // deletion.
        EXPECT_THROW(store.Batch([&] {
            store.SetInt("gold", 4);
            store.SetString("new", "x");
            store.DeleteAll();
            store.SetInt("star", 5);
            throw std::runtime_error("abandon");
        }),
                     std::runtime_error);
        EXPECT_EQ(2, store.GetInt("gold"));
        EXPECT_EQ(2, store.GetInt("star"));
        EXPECT_FALSE(store.HasKey("new"));
        // Counts the entries as well, so a leftover of the abandoned batches under some other key
        // would be noticed.
        EXPECT_EQ(2u, store.Entries().size());
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    // Reading from a fresh store shows that the file agrees with what the first store reported
    // from memory.
    EXPECT_EQ(2, store.GetInt("gold"));
    EXPECT_EQ(2, store.GetInt("star"));
}

TEST_F(KeyValueStoreTest, KilledWriterLeavesTheLastCommittedState) {
    // The pipe lets the child tell the parent that enough commits are done, so the kill needs no
    // guessed delay.
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own connection (SQLite handles must not cross a fork) and writes for
        // ever; each iteration is one commit of three related values.
        ::close(ready[0]);
        // Nothing in the child may return into the test runner it was forked from. It loops until
        // killed or leaves through _exit, which skips the exit handlers inherited from the parent.
        KeyValueStore store;
        if (!store.Open(m_Path)) ::_exit(3);
        for (int32_t i = 1;; ++i) {
            // n, text and half are written as one batch, so after the kill they must all belong to
            // the same i.
            store.Batch([&] {
                store.SetInt("n", i);
                store.SetString("text", std::to_string(i));
                store.SetFloat("half", static_cast<float>(i) * 0.5f);
            });
            store.SetInt("after", i);  // a commit of its own, one behind or level with "n"
            // The byte is sent after both commits of round 200, and the child goes on writing. The
            // kill therefore lands at an arbitrary point in a later round or between two.
            if (i == 200) {
                char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
            }
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so if the child dies early the read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));  // blocks until 200 commits are in (or the child died)
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // The child must have died from the signal. An exit with 3 means its store didn't open, and 4
    // that the write to the pipe failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << status;

    KeyValueStore store;
    ASSERT_TRUE(store.Open(m_Path));
    int32_t n = store.GetInt("n");
    // The byte came after round 200 was committed, so a smaller n would mean that a finished
    // commit was lost.
    EXPECT_GE(n, 200);
    EXPECT_EQ(std::to_string(n), store.GetString("text"));
    EXPECT_EQ(static_cast<float>(n) * 0.5f, store.GetFloat("half"));
    int32_t after = store.GetInt("after");
    // A kill between the two commits of round 250 leaves n at 250 and after at 249; a kill between
    // rounds leaves them equal.
    EXPECT_TRUE(after == n || after == n - 1) << "n " << n << " after " << after;
    // And it takes writes again.
    store.SetInt("n", -1);
    store.Close();
    ASSERT_TRUE(store.Open(m_Path));
    EXPECT_EQ(-1, store.GetInt("n"));
}

TEST_F(KeyValueStoreTest, DamagedFileIsReportedAndLeftAsItIs) {
    using namespace std::string_literals;
    // The s suffix keeps the characters after the embedded zero byte; a plain literal converted to
    // a string would end there. The second text starts with SQLite's own file signature, so the
    // damage shows only in what follows it.
    const std::string heads[] = {
        "this is not a database at all, just some text that happens to be here\n"s,
        "SQLite format 3\0 but the rest of the header and the pages are noise"s,
    };
    for (const std::string& head : heads) {
        SCOPED_TRACE(head.c_str());
        std::string garbage = head;
        // Adds 4000 bytes that are the same on each run. The multiplier is odd, so the low byte
        // goes through all 256 values before it repeats.
        for (int i = 0; i < 4000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
        {
            std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
            out << garbage;
        }
        std::vector<std::string> errors;
        // Collects error messages only. The hook refers to the local vector, so it has to be
        // removed before that vector goes out of scope.
        int hook = platform::Log::AddHook([&](const std::string& text, const std::string&, platform::LogLevel level) {
            if (level == platform::LogLevel::Error) errors.push_back(text);
        });
        // A caller that takes the error reports it itself: nothing is logged. Without one, the log
        // says it once.
        KeyValueStore store;
        std::string error;
        EXPECT_FALSE(store.Open(m_Path, &error));
        // The message must name the file, so whoever reads it knows which one is damaged.
        EXPECT_NE(std::string::npos, error.find(m_Path)) << error;
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(store.Open(m_Path));
        platform::Log::RemoveHook(hook);
        ASSERT_EQ(1u, errors.size());
        // Both failed opens give the same reason; the logged one adds what happens next.
        EXPECT_EQ(error + "; going on without saved data", errors[0]);
        EXPECT_FALSE(store.IsPersistent());
        // Runs on in memory, and nothing reaches the damaged file.
        EXPECT_EQ(0, store.GetInt("gold"));
        store.SetInt("gold", 9);
        EXPECT_EQ(9, store.GetInt("gold"));
        store.DeleteAll();
        // Save reports false because there is no file behind the store, even though the reads and
        // writes above worked.
        EXPECT_FALSE(store.Save());
        store.Close();
        // The file is compared after Close, so a write put off until closing would be caught too.
        EXPECT_EQ(garbage, ReadBytes(m_Path));
    }
}

TEST_F(KeyValueStoreTest, ForeignDatabaseIsNotTakenOver) {
    {
        // A valid SQLite file whose kv table has another shape, as some other program might leave.
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(m_Path.c_str(), &db));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE kv (a INTEGER); INSERT INTO kv VALUES (1);", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    // Taken after the other connection is closed, so its own writes are all in the file before the
    // comparison starts.
    std::string before = ReadBytes(m_Path);
    KeyValueStore store;
    std::string error;
    EXPECT_FALSE(store.Open(m_Path, &error));
    EXPECT_NE(std::string::npos, error.find(m_Path)) << error;
    // Writes go to memory after the refused open. The byte comparison below shows that neither
    // this one nor Close reached the file.
    store.SetInt("a", 2);
    store.Close();
    EXPECT_EQ(before, ReadBytes(m_Path));

    // The same object is opened a second time after a failure, and the error must now name the
    // folder.
    EXPECT_FALSE(store.Open(m_Dir.string(), &error));  // a folder, not a file
    EXPECT_NE(std::string::npos, error.find(m_Dir.string())) << error;
}

TEST_F(KeyValueStoreTest, UnopenableLocationIsReported) {
    std::vector<std::string> paths;
    // A path under a regular file fails for every user, root included.
    std::ofstream((m_Dir / "plain").string()) << "x";
    // The file named plain stands where a folder would be needed, so neither the folder nor the
    // database can be created.
    paths.push_back((m_Dir / "plain" / "store.db").string());
    // Root may write whatever the permission bits say, so the locked folder would prove nothing
    // for that user.
    if (::geteuid() != 0) {
        fs::create_directories(m_Dir / "locked");
        // The folder can be listed and entered but not written, so a new database file can't be
        // created in it.
        fs::permissions(m_Dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        paths.push_back((m_Dir / "locked" / "store.db").string());
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        KeyValueStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_NE(std::string::npos, error.find(path)) << error;
        // Even without a file the store must keep values for as long as it lives.
        store.SetString("still", "works");
        EXPECT_EQ("works", store.GetString("still"));
    }
}

TEST_F(KeyValueStoreTest, PrefsWorkBeforeOpenAndPersistAfter) {
    // Prefs is shared by the whole process, so it is closed first in case it was left open. The
    // test closes it again at the end for the same reason.
    platform::Prefs::Close();
    platform::Prefs::SetInt("early", 1);  // in memory, no crash
    EXPECT_EQ(1, platform::Prefs::GetInt("early"));
    EXPECT_FALSE(platform::Prefs::Save());

    // Neither nested nor data exists yet, so Open has to create both folders. It takes a folder,
    // and the file in it is store.db, as checked further down.
    std::string dir = (m_Dir / "nested" / "data").string();
    ASSERT_TRUE(platform::Prefs::Open(dir));
    EXPECT_FALSE(platform::Prefs::HasKey("early"));  // the file's content, not the memory-only values
    platform::Prefs::SetString("PhoneLocalDataKey", "{\"Shake\":true}");
    platform::Prefs::SetFloat("vol", 0.75f);
    EXPECT_TRUE(platform::Prefs::Save());
    platform::Prefs::Close();
    EXPECT_TRUE(fs::exists(fs::path(dir) / "store.db"));

    // Values are read back only after closing and opening again, so they come from the file.
    ASSERT_TRUE(platform::Prefs::Open(dir));
    EXPECT_EQ("{\"Shake\":true}", platform::Prefs::GetString("PhoneLocalDataKey"));
    EXPECT_EQ(0.75f, platform::Prefs::GetFloat("vol"));
    platform::Prefs::DeleteAll();
    EXPECT_TRUE(platform::Prefs::Entries().empty());
    platform::Prefs::Close();

    std::ofstream((m_Dir / "file").string()) << "x";
    // The parent of this folder is a regular file, so it can't be created. Open reports that, and
    // the calls after it go on in memory.
    EXPECT_FALSE(platform::Prefs::Open((m_Dir / "file" / "sub").string()));
    platform::Prefs::SetInt("x", 2);
    EXPECT_EQ(2, platform::Prefs::GetInt("x"));
    platform::Prefs::Close();
}

namespace {
// Runs `sql` on a new SQLite file at `path`, as another program (or an older build) would leave it.
void MakeDatabase(const std::string& path, const std::string& sql) {
    // A failed ASSERT in a helper returns from the helper alone, so the calling test would still
    // run on after it, already marked as failed.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    char* message = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message)) << (message ? message : "");
    sqlite3_close(db);
}

int64_t ApplicationId(const std::string& path) {
    sqlite3* db = nullptr;
    // Opens read-only, so that looking at the mark can't change the file under test.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr);
    int64_t id = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return id;
}
}  // namespace

TEST_F(KeyValueStoreTest, OtherProgramsDatabasesAreRefusedAndLeftByteForByte) {
    // Each database differs from a store of ours in a single way: foreign tables, a foreign
    // application id on a matching table, an additional table, or an additional index. A matching
    // kv table alone is not enough to be accepted.
    struct Case {
        const char* name;
        std::string sql;
    } cases[] = {
        {"a table of its own", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'keep me');"},
        {"its own mark on a kv table like ours",
         "PRAGMA application_id=1234; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"},
        {"our kv table beside one of its own",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value); CREATE TABLE extra (x);"},
        {"an index of its own", "CREATE TABLE t (a); CREATE INDEX t_a ON t(a);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file; otherwise the CREATE statements would run on the
        // previous case's database.
        fs::remove(m_Path);
        MakeDatabase(m_Path, c.sql);
        const std::string before = ReadBytes(m_Path);
        KeyValueStore store;
        std::string error;
        EXPECT_FALSE(store.Open(m_Path, &error));
        EXPECT_NE(std::string::npos, error.find(m_Path)) << error;
        EXPECT_FALSE(store.IsPersistent());
        store.SetInt("gold", 5);  // runs on in memory
        EXPECT_EQ(5, store.GetInt("gold"));
        store.Close();
        EXPECT_EQ(before, ReadBytes(m_Path)) << "the file was changed";
        // SQLite keeps its journals beside the database under these suffixes. One left behind
        // would mean that the refused open had touched the folder.
        EXPECT_FALSE(fs::exists(m_Path + "-wal"));
        EXPECT_FALSE(fs::exists(m_Path + "-shm"));
        EXPECT_FALSE(fs::exists(m_Path + "-journal"));
    }
}

TEST_F(KeyValueStoreTest, ForeignDatabaseInWalModeIsNotCheckpointedIntoItsFile) {
    // Another program's WAL database with commits still in its log: opening must not fold them in.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(m_Path.c_str(), &db));
    // With automatic checkpoints off, the table and its row stay in the log file instead of being
    // copied into the database.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE notes (x);"
                                          "INSERT INTO notes VALUES (1);", nullptr, nullptr, nullptr));
    // By default the last connection to close copies the log into the database and deletes it.
    // This setting leaves both files as they would be after a program stopped midway.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(fs::exists(m_Path + "-wal"));
    // The database and its log are both recorded, because a checkpoint would change the first and
    // could empty or remove the second. The -shm file is not compared.
    const std::string before = ReadBytes(m_Path), log = ReadBytes(m_Path + "-wal");
    {
        KeyValueStore store;
        std::string error;
        EXPECT_FALSE(store.Open(m_Path, &error));
        EXPECT_NE(std::string::npos, error.find(m_Path)) << error;
    }
    // Compared after the store object is destroyed, since closing a connection is when SQLite
    // would otherwise fold the log in.
    EXPECT_EQ(before, ReadBytes(m_Path));
    EXPECT_EQ(log, ReadBytes(m_Path + "-wal"));
}

TEST_F(KeyValueStoreTest, StoresCarryTheMarkAndOlderUnmarkedStoresReceiveIt) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(m_Path));
        store.SetInt("new", 1);
    }
    // The mark is read through a separate connection after the store is gone, so it has to be in
    // the database and not only in the store's memory.
    EXPECT_EQ(ApplicationId(m_Path), KeyValueStore::kApplicationId);

    // A store written before the mark existed: our table, our kinds, no application id.
    const std::string old = (m_Dir / "old.db").string();
    MakeDatabase(old,
                 "PRAGMA journal_mode=WAL; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
                 "INSERT INTO kv VALUES ('CurrentTaskIndex', 'int', 3), ('PhoneLocalDataKey', 'string', '{}');");
    // Makes sure that the hand-made store really has no mark, or the check after opening it would
    // prove nothing.
    ASSERT_EQ(ApplicationId(old), 0);
    {
        KeyValueStore store;
        std::string error;
        // Here the table has our shape, nothing else is in the file and the id is 0, so the store
        // is accepted and its values are read, unlike the lookalikes refused in the earlier test.
        ASSERT_TRUE(store.Open(old, &error)) << error;
        EXPECT_EQ(3, store.GetInt("CurrentTaskIndex"));
        EXPECT_EQ("{}", store.GetString("PhoneLocalDataKey"));
    }
    // Opening alone has to add the mark, as this block makes no writes of its own.
    EXPECT_EQ(ApplicationId(old), KeyValueStore::kApplicationId);

    // An empty SQLite file, and an empty plain file, are taken too.
    for (const std::string name : {"blank.db", "zero.db"}) {
        const std::string path = (m_Dir / name).string();
        // One file is made through SQLite but holds no tables, the other has zero bytes. With
        // nothing in them that belongs to another program, both may be adopted and marked.
        if (name == "blank.db") MakeDatabase(path, "PRAGMA user_version=0;");
        else std::ofstream(path).close();
        KeyValueStore store;
        std::string error;
        EXPECT_TRUE(store.Open(path, &error)) << name << ": " << error;
        store.SetInt("k", 1);
        store.Close();
        EXPECT_EQ(ApplicationId(path), KeyValueStore::kApplicationId) << name;
    }
}
