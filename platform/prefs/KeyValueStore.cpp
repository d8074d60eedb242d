// The store over SQLite: WAL journal (a killed process never leaves a half-written commit), a memory
// copy for reads, and a careful open that never writes to a file it cannot read.
#include "platform/prefs/KeyValueStore.h"

#include <sqlite3.h>

#include <charconv>
#include <filesystem>

#include "platform/log/Log.h"

namespace platform {
namespace {

// Keeps typed values in one SQLite table, with a full copy in m_Values that answers reads. Open
// lets Inspect judge an existing file before any writing connection is made, then creates or marks
// the table, prepares the two write statements and loads the copy. Setters and deletes go to the
// file first and then to memory, and memory changes even if the file write fails. Without an open
// file the store works from memory alone. Batch groups writes into one transaction and records old
// values, so that an exception can also restore the copy.
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindString = "string";

std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves m_Stmt null, which sqlite3_finalize accepts, so the destructor needs
    // no test.
    Statement(sqlite3* db, const char* sql) { m_Ok = sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_Stmt); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_Ok; }
    sqlite3_stmt* Get() const { return m_Stmt; }

private:
    sqlite3_stmt* m_Stmt = nullptr;
    bool m_Ok = false;
};

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() { Close(); }

namespace {

// Empty is a valid database with no objects and no mark, and OursUnmarked holds only a fitting kv
// table. Foreign also covers files that cannot be read or are damaged, so Open leaves those alone
// too.
enum class FileKind { Empty, Ours, OursUnmarked, Foreign };

// Looks at an existing file through a read-only connection that never checkpoints, so nothing a
// foreign program keeps there changes, then says whose it is. `why` explains a Foreign verdict.
FileKind Inspect(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Declared before the statements below, so it is destroyed after them and closes the
    // connection once they are finalized. A failed open can still return a handle, which needs
    // closing as well.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK) {
        // There is no handle to ask for a message when SQLite could not allocate one.
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return FileKind::Foreign;
    }
    // Closing the last connection to a WAL database normally copies the log into the main file,
    // which would change a file not yet known to be ours.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);
    {
        // An intact file yields a single row "ok"; otherwise the rows describe problems, so the
        // first row is enough to decide.
        Statement check(db, "PRAGMA quick_check");
        if (!check.Ok() || sqlite3_step(check.Get()) != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return FileKind::Foreign;
        }
        const unsigned char* verdict = sqlite3_column_text(check.Get(), 0);
        if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
            why = "the file is damaged";
            return FileKind::Foreign;
        }
    }
    Statement mark(db, "PRAGMA application_id");
    if (!mark.Ok() || sqlite3_step(mark.Get()) != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        return FileKind::Foreign;
    }
    // The application id is an integer in the database header, 0 unless a program has set it.
    const int64_t id = sqlite3_column_int64(mark.Get(), 0);
    if (id == KeyValueStore::kApplicationId) return FileKind::Ours;
    if (id != 0) {
        why = "the file belongs to another program (application id " + std::to_string(id) + ")";
        return FileKind::Foreign;
    }
    // Unmarked: ours only if it holds nothing but our kv table of our shape (stores made before the
    // mark existed), or nothing at all.
    Statement objects(db, "SELECT tbl_name FROM sqlite_master");
    if (!objects.Ok()) {
        why = sqlite3_errmsg(db);
        return FileKind::Foreign;
    }
    bool any = false;
    // tbl_name gives an index the name of its table, so the automatic index behind the text
    // primary key also reads "kv" and passes.
    while ((rc = sqlite3_step(objects.Get())) == SQLITE_ROW) {
        const unsigned char* table = sqlite3_column_text(objects.Get(), 0);
        if (!table || std::string(reinterpret_cast<const char*>(table)) != "kv") {
            why = "the file is not a store of this program";
            return FileKind::Foreign;
        }
        any = true;
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return FileKind::Foreign;
    }
    if (!any) return FileKind::Empty;
    // Preparing the query is the whole test, as it fails when a column is missing. It is never
    // stepped.
    Statement shape(db, "SELECT key, kind, value FROM kv LIMIT 0");
    if (!shape.Ok()) {
        why = "the file is not a store of this program";
        return FileKind::Foreign;
    }
    return FileKind::OursUnmarked;
}

}  // namespace

void KeyValueStore::ReportOpenFailure(const std::string& path, const std::string& why, std::string* error) {
    const std::string message = "cannot open the store '" + path + "': " + why;
    // A caller that asks for the error reports it in its own words; otherwise the log says it.
    if (error)
        *error = message;
    else
        Log::Error(message + "; going on without saved data");
}

// Each failure after Close goes through `fail`, which leaves the store closed and empty but usable
// from memory. Close also drops the values of a store opened earlier, even if the new one cannot
// be opened.
bool KeyValueStore::Open(const std::string& path, std::string* error) {
    Close();
    // `why` is a std::string, so a message from sqlite3_errmsg has been copied before the
    // connection that owns it is closed.
    auto fail = [&](const std::string& why) {
        FinalizeStatements();
        if (m_Db) sqlite3_close_v2(m_Db);
        m_Db = nullptr;
        m_Values.clear();
        m_Path.clear();
        ReportOpenFailure(path, why, error);
        return false;
    };

    // Nothing is written to a file before it is known to be ours: an absent or empty file is made
    // ours, a file with our mark is opened, and anything else is reported and left as it is.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists && std::filesystem::is_directory(path, ec)) return fail("it is a folder");
    // A main file of zero bytes with a "-wal" file beside it may still have its content in that
    // log, so it is inspected instead of being taken as new.
    const bool empty = !exists || (std::filesystem::file_size(path, ec) == 0 && !ec &&
                                   !std::filesystem::exists(path + "-wal", ec));
    bool needsMark = true;
    if (!empty) {
        std::string why;
        switch (Inspect(path, why)) {
            case FileKind::Foreign: return fail(why);
            case FileKind::Ours: needsMark = false; break;
            case FileKind::OursUnmarked:
            case FileKind::Empty: break;
        }
    }

    // Set before loading, because LoadAll names the path in its warnings.
    m_Path = path;
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use this
    // store at the same time.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_Db = db;
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(m_Db, 1);
    sqlite3_busy_timeout(m_Db, 2000);
    // SQLite can fall back to a read-only connection when the file is write-protected, and the
    // open above still succeeds.
    if (sqlite3_db_readonly(m_Db, "main") == 1) return fail("the file is read-only");
    {
        // Opening reads little or nothing of the file, so this first query brings out a file that
        // is unreadable or not a database.
        Statement probe(m_Db, "SELECT count(*) FROM sqlite_master");
        if (!probe.Ok() || sqlite3_step(probe.Get()) != SQLITE_ROW) return fail(sqlite3_errmsg(m_Db));
    }
    {
        Statement journal(m_Db, "PRAGMA journal_mode=WAL");
        if (!journal.Ok() || sqlite3_step(journal.Get()) != SQLITE_ROW) return fail(sqlite3_errmsg(m_Db));
    }
    // NORMAL is enough under WAL: a killed process loses nothing committed; only a power cut may
    // lose the last commits, never consistency.
    const std::string markSql = "PRAGMA application_id=" + std::to_string(kApplicationId);
    // The synchronous setting comes before BEGIN because it cannot change inside a transaction.
    // The table and the mark are committed together, so a stop in between leaves neither.
    if (!Exec("PRAGMA synchronous=NORMAL") || !Exec("BEGIN IMMEDIATE") ||
        !Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)") ||
        (needsMark && !Exec(markSql.c_str())) || !Exec("COMMIT")) {
        // Copied before the ROLLBACK, which would replace the connection's error message.
        std::string why = sqlite3_errmsg(m_Db);
        Exec("ROLLBACK");
        return fail(why);
    }
    // Prepared only now, since preparing needs the kv table to exist.
    if (sqlite3_prepare_v2(m_Db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", -1, &m_PutStmt,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_Db, "DELETE FROM kv WHERE key = ?1", -1, &m_DeleteStmt, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(m_Db));
    }
    std::string loadError;
    if (!LoadAll(&loadError)) return fail(loadError);
    return true;
}

// Finalizing null does nothing, and the pointers are cleared, so this can run repeatedly and after
// a partly failed Open.
void KeyValueStore::FinalizeStatements() {
    sqlite3_finalize(m_PutStmt);
    sqlite3_finalize(m_DeleteStmt);
    m_PutStmt = nullptr;
    m_DeleteStmt = nullptr;
}

// Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until they were
// finalized.
void KeyValueStore::Close() {
    FinalizeStatements();
    if (m_Db) {
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
    }
    m_Values.clear();
    m_Path.clear();
    m_BatchDepth = 0;
}

bool KeyValueStore::LoadAll(std::string* error) {
    Statement select(m_Db, "SELECT key, kind, value FROM kv");
    if (!select.Ok()) {
        *error = sqlite3_errmsg(m_Db);
        return false;
    }
    // Rows are gathered here and moved to m_Values only after a complete read, so an error halfway
    // leaves no partial copy.
    std::map<std::string, Value> values;
    int rc;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(select.Get(), 0);
        const unsigned char* kindText = sqlite3_column_text(select.Get(), 1);
        if (!keyText || !kindText) continue;
        // The byte count keeps zero bytes inside the key, which a plain C string would cut off. It
        // is asked for after the text, as fetching the text may convert the value.
        std::string key(reinterpret_cast<const char*>(keyText), static_cast<std::size_t>(sqlite3_column_bytes(select.Get(), 0)));
        std::string kind(reinterpret_cast<const char*>(kindText));
        // The kind words are part of the file format: changing one would make existing rows read
        // as unknown.
        if (kind == kKindInt) {
            values[key] = static_cast<int32_t>(sqlite3_column_int(select.Get(), 2));
        } else if (kind == kKindFloat) {
            values[key] = static_cast<float>(sqlite3_column_double(select.Get(), 2));
        } else if (kind == kKindString) {
            const unsigned char* text = sqlite3_column_text(select.Get(), 2);
            values[key] = text ? std::string(reinterpret_cast<const char*>(text),
                                             static_cast<std::size_t>(sqlite3_column_bytes(select.Get(), 2)))
                               : std::string();
        } else {
            // Left in the file for whoever wrote it; unknown kinds read as absent here.
            Log::Warning("store '" + m_Path + "': key '" + key + "' has unknown kind '" + kind + "', ignored");
        }
    }
    // The loop also ends on errors, and only SQLITE_DONE means that all rows were read.
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(m_Db);
        return false;
    }
    m_Values = std::move(values);
    return true;
}

bool KeyValueStore::Exec(const char* sql) { return sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Types are not converted: a key last set with SetFloat gives the default here. GetFloat and
// GetString behave the same way.
int32_t KeyValueStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

// True for a value of any type, so a getter of another type can still return its default.
bool KeyValueStore::HasKey(const std::string& key) const { return m_Values.count(key) != 0; }

// Must run before m_Values changes. Only the first call per key in a batch counts: if a is 1 and
// is set to 2 and then 3, the entry stays 1. An empty optional records that the key was absent.
// Once m_UndoAll holds a full copy, single entries are not needed.
void KeyValueStore::RememberForUndo(const std::string& key) {
    if (m_BatchDepth == 0 || m_UndoAll || m_Undo.count(key)) return;
    auto it = m_Values.find(key);
    m_Undo.emplace(key, it == m_Values.end() ? std::nullopt : std::optional<Value>(it->second));
}

void KeyValueStore::Put(const std::string& key, Value value) {
    RememberForUndo(key);
    if (m_Db && !Persist(key, &value)) ReportWriteFailure("write");
    // Memory follows even when the file did not: the game goes on with what it set.
    m_Values[key] = std::move(value);
}

// Deleting an absent key succeeds, since a DELETE that matches no row still finishes normally.
void KeyValueStore::DeleteKey(const std::string& key) {
    RememberForUndo(key);
    if (m_Db && !Persist(key, nullptr)) ReportWriteFailure("delete");
    m_Values.erase(key);
}

void KeyValueStore::DeleteAll() {
    if (m_BatchDepth > 0 && !m_UndoAll) {
        // Undo entries taken so far hold older values than this copy; the copy wins only for keys
        // they do not cover, so apply them to it.
        std::map<std::string, Value> all = m_Values;
        // Turns the copy back into the state before the batch. If a was 1 and the batch set a = 2
        // and a new b = 5, the entries are a: 1 and b: absent, so the copy {a: 2, b: 5} becomes
        // {a: 1}.
        for (auto& [key, value] : m_Undo) {
            if (value) all[key] = *value;
            else all.erase(key);
        }
        m_UndoAll = std::move(all);
        m_Undo.clear();
    }
    if (m_Db && !Exec("DELETE FROM kv")) ReportWriteFailure("delete all");
    m_Values.clear();
}

bool KeyValueStore::Persist(const std::string& key, const Value* value) {
    // A null value asks for the key to be deleted.
    sqlite3_stmt* stmt = value ? m_PutStmt : m_DeleteStmt;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // SQLITE_TRANSIENT makes SQLite take its own copy, and the explicit length keeps zero bytes in
    // the key.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!value) {
        // nothing more to bind
    } else if (const int32_t* i = std::get_if<int32_t>(value)) {
        // The kind words live as long as the program, so SQLite may use them without copying.
        sqlite3_bind_text(stmt, 2, kKindInt, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(value)) {
        sqlite3_bind_text(stmt, 2, kKindFloat, -1, SQLITE_STATIC);
        // Each float fits a double exactly, so LoadAll gets the same value back when it narrows
        // it.
        sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 2, kKindString, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    // Reset now so the statement holds no read lock between writes.
    sqlite3_reset(stmt);
    return ok;
}

// Call this right after the failure and with an open database, as the next SQLite call may replace
// the message.
void KeyValueStore::ReportWriteFailure(const char* what) {
    Log::Error("store '" + m_Path + "': " + what + " failed: " + sqlite3_errmsg(m_Db) + "; the value is kept in memory only");
}

// Outside a batch, writes are committed as they are made, so this only moves the log into the main
// file. PASSIVE does not wait for other connections, so true does not mean that the whole log was
// moved.
bool KeyValueStore::Save() {
    if (!m_Db) return false;
    return Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

void KeyValueStore::Batch(const std::function<void()>& writes) {
    // A nested batch joins the outer one: it has no commit or rollback of its own, and an
    // exception that leaves the outer function undoes both.
    if (m_BatchDepth > 0) {
        writes();
        return;
    }
    // `began` records whether there is a transaction to end. If it could not start, the writes
    // still run and each is committed separately.
    bool began = m_Db && Exec("BEGIN IMMEDIATE");
    if (m_Db && !began) ReportWriteFailure("begin");
    m_Undo.clear();
    m_UndoAll.reset();
    ++m_BatchDepth;
    try {
        writes();
    } catch (...) {
        --m_BatchDepth;
        if (began) Exec("ROLLBACK");
        // The full copy already includes the single entries taken before DeleteAll, so it replaces
        // the map outright.
        if (m_UndoAll) {
            m_Values = std::move(*m_UndoAll);
        } else {
            // Only keys touched in the batch have entries; the others still hold their old values.
            for (auto& [key, value] : m_Undo) {
                if (value) m_Values[key] = std::move(*value);
                else m_Values.erase(key);
            }
        }
        m_Undo.clear();
        m_UndoAll.reset();
        // The caller still gets the exception, with the copy back at its state before the batch.
        throw;
    }
    --m_BatchDepth;
    m_Undo.clear();
    m_UndoAll.reset();
    if (began && !Exec("COMMIT")) {
        // Reported before the ROLLBACK so that the message is still that of the commit. Memory
        // keeps the new values.
        ReportWriteFailure("commit");
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
        Exec("ROLLBACK");
    }
}

// Entries come out sorted by key, the order of the map, with the same kind words as in the file
// and the values as text.
std::vector<StoreEntry> KeyValueStore::Entries() const {
    std::vector<StoreEntry> entries;
    entries.reserve(m_Values.size());
    for (const auto& [key, value] : m_Values) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            entries.push_back({key, kKindInt, std::to_string(*i)});
        } else if (const float* f = std::get_if<float>(&value)) {
            entries.push_back({key, kKindFloat, FloatText(*f)});
        } else {
            entries.push_back({key, kKindString, std::get<std::string>(value)});
        }
    }
    return entries;
}

}  // namespace platform
