// A persistent store of integers, floats and strings under string keys, kept in one SQLite file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One stored value as `salon data list` shows it.
struct StoreEntry {
    std::string key;
    std::string kind;   // "int", "float" or "string"
    std::string value;  // as text; floats in their shortest exact form
};

// Reads come from memory; every write is committed to the file before the call returns (each Set,
// Delete or Batch is one transaction), so a process killed at any moment leaves the file holding its
// last committed values. A store without a file (never opened, or one that failed to open) keeps its
// values in memory only. Not thread-safe: use from one thread.
class KeyValueStore {
public:
    // The mark (SQLite's application id) every store of ours carries; a file without it is opened only
    // when it is empty or an unmarked store of ours from before the mark, which then gets it.
    static constexpr int32_t kApplicationId = 0x53414C4E;  // "SALN"

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens or creates the file and loads it. Only an absent or empty file, or one carrying our mark,
    // is opened. On failure (a damaged file, another program's database, a folder that cannot be
    // written) leaves the file byte for byte as it was, goes on in memory with no values and returns
    // false; the reason, naming the file, goes to *error when given (the caller reports it), else to
    // the log as an error.
    bool Open(const std::string& path, std::string* error = nullptr);
    // How Open reports a store at `path` that cannot be opened `why`: to *error when given, else to the
    // log. For an owner that fails before it gets to Open (its folder cannot be made).
    static void ReportOpenFailure(const std::string& path, const std::string& why, std::string* error);
    // Closes the file; the store is then empty and in memory.
    void Close();
    bool IsPersistent() const { return m_Db != nullptr; }
    const std::string& Path() const { return m_Path; }

    // A read of an absent key, or of a key stored as another kind, gives the default.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // A set replaces both the value and the kind.
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes are already committed; this folds the write-ahead log into the main file. True when
    // the store has a file and that worked.
    bool Save();

    // Runs `writes` as one transaction: every Set and Delete inside is committed together or, when
    // `writes` throws, none is (memory included) and the exception goes on. Nested batches join the
    // outer one.
    void Batch(const std::function<void()>& writes);

    // Every key with its kind and value, sorted by key.
    std::vector<StoreEntry> Entries() const;

private:
    using Value = std::variant<int32_t, float, std::string>;

    void Put(const std::string& key, Value value);
    void RememberForUndo(const std::string& key);
    bool Exec(const char* sql);
    bool Persist(const std::string& key, const Value* value);  // null: delete
    bool LoadAll(std::string* error);
    void FinalizeStatements();
    void ReportWriteFailure(const char* what);

    std::map<std::string, Value> m_Values;
    ::sqlite3* m_Db = nullptr;
    // Prepared once per open: preparing costs more than the write itself.
    ::sqlite3_stmt* m_PutStmt = nullptr;
    ::sqlite3_stmt* m_DeleteStmt = nullptr;
    std::string m_Path;
    int m_BatchDepth = 0;
    // What a failing batch restores: the earlier value (or absence) of each key it touched, or the
    // whole map once DeleteAll ran inside it.
    std::map<std::string, std::optional<Value>> m_Undo;
    std::optional<std::map<std::string, Value>> m_UndoAll;
};

}  // namespace platform
