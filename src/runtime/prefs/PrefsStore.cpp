#include "runtime/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace runtime {

namespace {

// The whole schema. The text is compared with what the file holds, so edit it only together
// with kSchemaVersion (and a migration).
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* kTableIndex = "sqlite_autoindex_prefs_1";

constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

PrefsStore* gCurrent = nullptr;

// Failures that come from the machine (locks, permissions, disk) rather than from the
// file's contents. A file that fails like this is left where it is: it may be fine.
bool environmental(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_NOLFS:
            return true;
        default:
            return false;
    }
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

enum class Verdict { Loaded, Fresh, Invalid, Unreadable };

class Reader {
  public:
    explicit Reader(sqlite3* db) : db_(db) {}
    std::string why;
    // Set when the store loaded but a trial write failed for a reason that may pass.
    std::string writeTrouble;

    Verdict read(std::map<std::string, PrefsValue, std::less<>>& out) {
        long long pages = 0;
        if (!single("PRAGMA page_count", pages)) return verdict_;
        // A zero-length file holds nothing to keep: treat it like a missing one.
        if (pages == 0) return Verdict::Fresh;

        long long appId = 0, version = 0;
        if (!single("PRAGMA application_id", appId)) return verdict_;
        if (appId != PrefsStore::kApplicationId)
            return invalid("not a preferences store (application id " + std::to_string(appId) +
                           ")");
        if (!single("PRAGMA user_version", version)) return verdict_;
        if (version != PrefsStore::kSchemaVersion)
            return invalid("schema version " + std::to_string(version) + ", expected " +
                           std::to_string(PrefsStore::kSchemaVersion));

        if (!checkSchema()) return verdict_;
        if (!checkIntegrity()) return verdict_;
        if (!readRows(out)) return verdict_;
        // A store that cannot be written would look fine and never save: SQLite opens a file
        // it may not write read-only without a word, and even takes the write lock on it.
        // So write for real (the header's schema version, to the value it has) and roll back.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file can only be read";
            verdict_ = Verdict::Unreadable;
            return verdict_;
        }
        const std::string probe =
            "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(PrefsStore::kSchemaVersion) +
            ";";
        const int rc = sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr);
        const std::string failure = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        const int kind = rc & 0xff;
        if (kind == SQLITE_READONLY || kind == SQLITE_PERM || kind == SQLITE_AUTH) {
            why = "trying a write: " + failure;
            verdict_ = Verdict::Unreadable;
            return verdict_;
        }
        // A full disk or a passing I/O error is no reason to hide what was saved: the store
        // loads, and every save that fails says so.
        if (rc != SQLITE_OK) writeTrouble = failure;
        return Verdict::Loaded;
    }

  private:
    Verdict invalid(std::string what) {
        why = std::move(what);
        verdict_ = Verdict::Invalid;
        return verdict_;
    }
    bool sqlFailed(int rc, const char* what) {
        why = std::string(what) + ": " + sqlite3_errmsg(db_);
        verdict_ = environmental(rc) ? Verdict::Unreadable : Verdict::Invalid;
        return false;
    }
    bool prepare(const char* sql, Stmt& st) {
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &st.s, nullptr);
        return rc == SQLITE_OK || sqlFailed(rc, sql);
    }
    bool single(const char* sql, long long& value) {
        Stmt st;
        if (!prepare(sql, st)) return false;
        const int rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW) return sqlFailed(rc, sql);
        value = sqlite3_column_int64(st.s, 0);
        return true;
    }

    // Exactly our table and its key index: a file with other tables, views or triggers was
    // not written by us, and its triggers must never run on our statements.
    bool checkSchema() {
        Stmt st;
        if (!prepare("SELECT type, name, sql FROM sqlite_master", st)) return false;
        bool table = false, index = false;
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const std::string type = columnText(st.s, 0), name = columnText(st.s, 1);
            if (type == "table" && name == "prefs" && columnText(st.s, 2) == kCreateTable) {
                table = true;
            } else if (type == "index" && name == kTableIndex &&
                       sqlite3_column_type(st.s, 2) == SQLITE_NULL) {
                index = true;
            } else if (name == "prefs") {
                invalid("the prefs table has another definition");
                return false;
            } else {
                invalid("unexpected schema object " + type + " '" + name + "'");
                return false;
            }
        }
        if (rc != SQLITE_DONE) return sqlFailed(rc, "reading the schema");
        if (!table || !index) {
            invalid("the prefs table is missing");
            return false;
        }
        return true;
    }

    bool checkIntegrity() {
        Stmt st;
        if (!prepare("PRAGMA integrity_check", st)) return false;
        const int rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW) return sqlFailed(rc, "integrity check");
        const std::string first = columnText(st.s, 0);
        if (first != "ok") {
            invalid("integrity check: " + first);
            return false;
        }
        return true;
    }

    bool readRows(std::map<std::string, PrefsValue, std::less<>>& out) {
        Stmt st;
        if (!prepare("SELECT key, type, value FROM prefs", st)) return false;
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            if (sqlite3_column_type(st.s, 0) != SQLITE_TEXT) {
                invalid("a row whose key is not text");
                return false;
            }
            std::string key = columnText(st.s, 0);
            const std::string type = columnText(st.s, 1);
            const int vt = sqlite3_column_type(st.s, 2);
            PrefsValue value;
            if (type == kTypeInt && vt == SQLITE_INTEGER) {
                const long long v = sqlite3_column_int64(st.s, 2);
                if (v < INT_MIN || v > INT_MAX) return badRow(key, "int out of range");
                value = static_cast<int>(v);
            } else if (type == kTypeFloat && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER)) {
                const double v = sqlite3_column_double(st.s, 2);
                if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
                    return badRow(key, "float out of range");
                value = static_cast<float>(v);
            } else if (type == kTypeFloat && vt == SQLITE_NULL) {
                // SQLite stores a NaN as NULL; save() relies on reading it back this way.
                value = std::nanf("");
            } else if (type == kTypeString && vt == SQLITE_TEXT) {
                value = columnText(st.s, 2);
            } else {
                return badRow(key, "type '" + type + "' does not match its value");
            }
            out.insert_or_assign(std::move(key), std::move(value));
        }
        if (rc != SQLITE_DONE) return sqlFailed(rc, "reading the keys");
        return true;
    }
    bool badRow(const std::string& key, const std::string& what) {
        invalid("unreadable row for key '" + key + "': " + what);
        return false;
    }

    sqlite3* db_;
    Verdict verdict_ = Verdict::Invalid;
};

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Checked before SQLite sees the file: on a file that is not a database at all SQLite would
// still delete a journal lying next to it, and we want that moved aside untouched. A file
// whose format versions this SQLite cannot write would open read-only and never save.
std::string headerProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // unreadable: SQLite reports why
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return {};
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
        return "not an SQLite database";
    if (got == sizeof header &&
        (header[18] < 1 || header[18] > 2 || header[19] < 1 || header[19] > 2))
        return "unsupported SQLite file format version";
    return {};
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the file and its journal companions to "<path>.corrupt-<stamp>[-n]". Companions go
// too: a stale journal left next to the fresh file would be played back into it. Returns
// the new path, or empty with `error` set.
std::string setAside(const std::string& path, std::string& error) {
    const std::string base = path + ".corrupt-" + utcStamp();
    std::string target = base;
    for (int n = 2; exists(target) || exists(target + "-journal") || exists(target + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = "cannot move it to '" + target + "': " + ec.message();
        return {};
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (!exists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            error = "cannot move '" + path + suffix + "' aside: " + ec.message();
            return {};
        }
    }
    return target;
}

bool sameValue(const PrefsValue& a, const PrefsValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

bool stepDone(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    close();
    if (gCurrent == this) gCurrent = nullptr;
}

void PrefsStore::setCurrent(PrefsStore* store) {
    gCurrent = store;
}
PrefsStore* PrefsStore::current() {
    return gCurrent;
}
PrefsStore& PrefsStore::active() {
    if (gCurrent) return *gCurrent;
    static PrefsStore memoryOnly;
    return memoryOnly;
}

std::string PrefsStore::defaultPath() {
    // Relative values are ignored, as the base-directory convention asks.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "sidelane" / "prefs.sqlite3").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".local" / "share" / "sidelane" / "prefs.sqlite3").string();
    return {};
}

void PrefsStore::close() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &remove_, &removeAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

PrefsStatus PrefsStore::fail(std::string message) {
    platform::logError(message);
    PrefsStatus st;
    st.code = PrefsStatus::Code::Failed;
    st.message = std::move(message);
    return st;
}

namespace {

// A store path must name a regular file or nothing yet: a FIFO would block the header read
// forever, a device would be "opened" and get a journal created beside it.
std::string pathProblem(const std::string& path) {
    if (path.empty()) return "no file to keep them in";
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return {};
    if (ec) return "cannot look at '" + path + "': " + ec.message();
    if (st.type() != fs::file_type::regular) return "'" + path + "' is not a regular file";
    return {};
}

std::string ensureParentFolder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty() || exists(path)) return {};
    std::error_code ec;
    fs::create_directories(parent, ec);
    return ec ? "cannot create '" + parent.string() + "': " + ec.message() : std::string();
}

// Opens a connection with the defences outside data needs; null with `why` set on failure.
sqlite3* openConnection(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    // This SQLite reads names starting with "file:" as URIs (options, other VFSes); the file
    // it opens must be the one the checks and the set-aside dealt with.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    const int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // No schema-defined code may run and direct writes to the schema are refused.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 2000);
    return db;
}

std::string createSchema(sqlite3* db) {
    const std::string create =
        "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(PrefsStore::kApplicationId) +
        "; PRAGMA user_version=" + std::to_string(PrefsStore::kSchemaVersion) + "; " +
        kCreateTable + "; COMMIT;";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return {};
    std::string why = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return why;
}

}  // namespace

void PrefsStore::resetTo(const std::string& path) {
    close();
    values_.clear();
    deleted_.clear();
    clearAll_ = false;
    changed_ = false;
    path_ = path;
}

PrefsStatus PrefsStore::setAsideInvalid(const std::string& why) {
    std::string error;
    const std::string aside = setAside(path_, error);
    if (aside.empty())
        return fail("preferences: '" + path_ + "' is not a valid store (" + why + ") and " + error +
                    "; they live in memory only");
    PrefsStatus status;
    status.code = PrefsStatus::Code::SetAside;
    status.setAsidePath = aside;
    status.message = "preferences: '" + path_ + "' is not a valid store (" + why +
                     "); moved it to '" + aside + "' and started a fresh store";
    platform::logError(status.message);
    return status;
}

std::string PrefsStore::adopt(sqlite3* db) {
    // Rollback journal, synced at every commit, the journal's deletion included, so a save
    // that returned survives power loss too: see docs/notes/prefs.md.
    int rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", nullptr,
                          nullptr, nullptr);
    db_ = db;
    const auto prep = [&](const char* sql, sqlite3_stmt*& out) {
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr);
    };
    prep("BEGIN IMMEDIATE", begin_);
    prep("COMMIT", commit_);
    prep("ROLLBACK", rollback_);
    prep("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", upsert_);
    prep("DELETE FROM prefs WHERE key = ?1", remove_);
    prep("DELETE FROM prefs", removeAll_);
    if (rc == SQLITE_OK) return {};
    std::string why = sqlite3_errmsg(db_);
    close();
    return why;
}

PrefsStatus PrefsStore::open(const std::string& path) {
    resetTo(path);
    if (path == kMemoryPath) return {};
    const std::string memoryOnly = "; they live in memory only";
    if (const std::string why = pathProblem(path); !why.empty())
        return fail("preferences: " + why + memoryOnly);
    if (const std::string why = ensureParentFolder(path); !why.empty())
        return fail("preferences: " + why + memoryOnly);

    PrefsStatus status;
    if (const std::string why = headerProblem(path); !why.empty()) {
        status = setAsideInvalid(why);
        if (status.code != PrefsStatus::Code::SetAside) return status;
    }
    // A second round only after an invalid file was moved aside.
    for (int round = 0; round < 2; ++round) {
        std::string why;
        sqlite3* db = openConnection(path, why);
        if (!db) return fail("preferences: cannot open '" + path + "': " + why + memoryOnly);

        std::map<std::string, PrefsValue, std::less<>> loaded;
        Reader reader(db);
        const Verdict verdict = reader.read(loaded);
        if (verdict == Verdict::Unreadable) {
            sqlite3_close(db);
            return fail("preferences: cannot use '" + path + "': " + reader.why +
                        "; the file is left as it is and the preferences live in memory only");
        }
        if (verdict == Verdict::Invalid) {
            sqlite3_close(db);
            if (round > 0 || status.code == PrefsStatus::Code::SetAside)
                return fail("preferences: a fresh '" + path + "' is unusable: " + reader.why);
            status = setAsideInvalid(reader.why);
            if (status.code != PrefsStatus::Code::SetAside) return status;
            continue;
        }
        if (verdict == Verdict::Fresh) {
            if (const std::string e = createSchema(db); !e.empty()) {
                sqlite3_close(db);
                return fail("preferences: cannot create '" + path + "': " + e + memoryOnly);
            }
        }
        if (const std::string e = adopt(db); !e.empty())
            return fail("preferences: cannot use '" + path + "': " + e + memoryOnly);
        if (!reader.writeTrouble.empty())
            platform::logWarning("preferences: '" + path + "' loaded, but a trial write failed (" +
                                 reader.writeTrouble + "); saves will say whether they land");
        for (auto& [key, value] : loaded) values_.emplace(key, Entry{std::move(value), false});
        return status;
    }
    return fail("preferences: cannot open '" + path + "'");  // not reached
}

PrefsStatus PrefsStore::save() {
    if (!changed_) return {};
    if (path_ == kMemoryPath) {
        for (auto& [key, e] : values_) e.dirty = false;
        deleted_.clear();
        clearAll_ = false;
        changed_ = false;
        return {};
    }
    if (!db_) return fail("preferences: not saved: no usable file at '" + path_ + "'");

    bool ok = stepDone(begin_);
    if (ok && clearAll_) ok = stepDone(removeAll_);
    for (auto it = deleted_.begin(); ok && it != deleted_.end(); ++it) {
        sqlite3_bind_text64(remove_, 1, it->data(), it->size(), SQLITE_STATIC, SQLITE_UTF8);
        ok = stepDone(remove_);
    }
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) {
        const auto& [key, e] = *it;
        if (!e.dirty) continue;
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* i = std::get_if<int>(&e.value)) {
            sqlite3_bind_text(upsert_, 2, kTypeInt, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&e.value)) {
            sqlite3_bind_text(upsert_, 2, kTypeFloat, -1, SQLITE_STATIC);
            if (std::isnan(*f))
                sqlite3_bind_null(upsert_, 3);
            else
                sqlite3_bind_double(upsert_, 3, *f);
        } else {
            const std::string& s = std::get<std::string>(e.value);
            sqlite3_bind_text(upsert_, 2, kTypeString, -1, SQLITE_STATIC);
            sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        ok = stepDone(upsert_);
    }
    if (ok) ok = stepDone(commit_);
    if (!ok) {
        std::string why = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) stepDone(rollback_);
        return fail("preferences: save to '" + path_ + "' failed, nothing written: " + why);
    }
    for (auto& [key, e] : values_) e.dirty = false;
    deleted_.clear();
    clearAll_ = false;
    changed_ = false;
    return {};
}

template <class T>
void PrefsStore::set(std::string_view key, T&& value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // The volume sliders write every frame: unchanged values stay clean.
        if (sameValue(it->second.value, PrefsValue(value))) return;
        it->second.value = std::forward<T>(value);
        it->second.dirty = true;
    } else {
        values_.emplace(std::string(key), Entry{PrefsValue(std::forward<T>(value)), true});
        if (auto d = deleted_.find(key); d != deleted_.end()) deleted_.erase(d);
    }
    changed_ = true;
}

void PrefsStore::setInt(std::string_view key, int value) {
    set(key, value);
}
void PrefsStore::setFloat(std::string_view key, float value) {
    set(key, value);
}
void PrefsStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Compared and assigned in place so an unchanged or same-sized string allocates nothing.
        if (auto* s = std::get_if<std::string>(&it->second.value)) {
            if (*s == value) return;
            s->assign(value);
            it->second.dirty = true;
            changed_ = true;
            return;
        }
    }
    set(key, std::string(value));
}

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

float PrefsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : defaultValue;
}

std::string PrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(defaultValue);
}

bool PrefsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // After deleteAll the table is emptied anyway; otherwise remember the row to delete.
    if (!clearAll_) deleted_.emplace(it->first);
    values_.erase(it);
    changed_ = true;
}

void PrefsStore::deleteAll() {
    values_.clear();
    deleted_.clear();
    clearAll_ = true;
    changed_ = true;
}

void PrefsStore::forEach(const std::function<void(std::string_view, const PrefsValue&)>& fn) const {
    for (const auto& [key, e] : values_) fn(key, e.value);
}

}  // namespace runtime
