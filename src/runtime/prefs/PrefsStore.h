// The preferences store behind platform::Prefs: typed keys held in memory, written to a
// SQLite file only on save(), as one transaction holding just the changes since the last save.
// Main-thread only, like the rest of the game-facing services.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace runtime {

using PrefsValue = std::variant<int, float, std::string>;

// What open() and save() report. The store keeps working in memory whatever happens, so a
// failure only means the file is not (or no longer) being written.
struct PrefsStatus {
    enum class Code : std::uint8_t {
        Ok,        // the file was read (or created), or the save reached disk
        SetAside,  // the file was not a valid store: it was moved aside and a fresh one started
        Failed,    // the file could not be used or written; message says why
    };
    Code code = Code::Ok;
    std::string message;
    std::string setAsidePath;  // SetAside: where the old file now lives

    bool ok() const { return code != Code::Failed; }
};

class PrefsStore {
  public:
    static constexpr const char* kMemoryPath = ":memory:";
    // Stored in the file header (application_id, user_version): a file without both is not ours.
    static constexpr std::int32_t kApplicationId = 0x534c5046;  // "SLPF"
    static constexpr int kSchemaVersion = 1;

    // A new store is memory-only until open().
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Replaces the contents with the file's. ":memory:" keeps everything in memory; a missing
    // file is created with its parent directories; a file that is not a valid store is moved to
    // "<path>.corrupt-<UTC timestamp>" and a fresh store is started. Errors are logged too.
    PrefsStatus open(const std::string& path);
    // Lets go of the file without saving.
    void close();
    // Writes every change since the last save (deletions included) in one transaction. On
    // failure nothing is written and the changes stay pending for the next save.
    PrefsStatus save();

    void setInt(std::string_view key, int value);
    int getInt(std::string_view key, int defaultValue = 0) const;
    void setFloat(std::string_view key, float value);
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    void setString(std::string_view key, std::string_view value);
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    bool hasUnsavedChanges() const { return changed_; }
    // True while a file backs the store (false for ":memory:" and after a failed open).
    bool onDisk() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    std::size_t size() const { return values_.size(); }
    // Every key and value in key order (the state dump lists them).
    void forEach(const std::function<void(std::string_view, const PrefsValue&)>& fn) const;

    // $XDG_DATA_HOME/sidelane/prefs.sqlite3, else $HOME/.local/share/sidelane/prefs.sqlite3;
    // empty when neither variable gives an absolute path.
    static std::string defaultPath();

    // The store platform::Prefs forwards to (not owned). With none set the facade uses a
    // memory-only store of its own. A store that is destroyed while current unsets itself.
    static void setCurrent(PrefsStore* store);
    static PrefsStore* current();
    // The current store, else the memory-only stand-in: what platform::Prefs and the state
    // dump see.
    static PrefsStore& active();
    // The store a run of the game opens before its first scene (--prefs, else defaultPath())
    // and flushes after its last frame.
    static PrefsStore& runStore();

  private:
    struct Entry {
        PrefsValue value;
        bool dirty = false;
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    template <class T>
    void set(std::string_view key, T&& value);
    PrefsStatus fail(std::string message);
    // The steps of open(): forget the old file, move an invalid one aside, take a checked
    // connection as the store's own (empty string, or why it could not).
    void resetTo(const std::string& path);
    PrefsStatus setAsideInvalid(const std::string& why);
    std::string adopt(sqlite3* db);

    Map values_;
    std::set<std::string, std::less<>> deleted_;  // saved keys deleted since the last save
    bool clearAll_ = false;                       // deleteAll() since the last save
    bool changed_ = false;
    std::string path_ = kMemoryPath;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
};

}  // namespace runtime
