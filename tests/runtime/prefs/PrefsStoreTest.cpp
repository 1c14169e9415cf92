/*
 * Exercises PrefsStore from typed reads in memory up to its SQLite file, and the Prefs facade that
 * forwards to it. Most disk tests follow one path: open a store in a scratch directory, set or
 * delete keys, save, then open a second store on the same file and compare, because changes stay
 * in memory until save() succeeds. Unacceptable files are built from raw bytes or raw SQL. For
 * those, open() reports SetAside, with the old file moved and a fresh store in use, while a path
 * or lock it cannot work with gives Failed and a store that lives in memory only. The facade test
 * depends on a process-wide current store, so it resets that pointer before it starts.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PrefsTestUtil.h"
#include "platform/Prefs.h"
#include "runtime/log/Logger.h"
#include "runtime/prefs/PrefsStore.h"

namespace fs = std::filesystem;
using runtime::PrefsStatus;
using runtime::PrefsStore;
using runtime::PrefsValue;

namespace {

using prefs_test::rawExec;
using prefs_test::readBytes;
using prefs_test::writeBytes;

class PrefsStoreTest : public prefs_test::ScratchDir {};

// Picks the typed setter from the alternative the variant holds, so one table of cases can drive
// all three. std::get throws for anything else, so a new value type needs its own branch here.
void put(PrefsStore& s, const std::string& key, const PrefsValue& v) {
    if (auto* i = std::get_if<int>(&v))
        s.setInt(key, *i);
    else if (auto* f = std::get_if<float>(&v))
        s.setFloat(key, *f);
    else
        s.setString(key, std::get<std::string>(v));
}

// The value as stored, whatever its type; nullopt when the key is absent.
std::optional<PrefsValue> lookup(const PrefsStore& s, std::string_view key) {
    std::optional<PrefsValue> found;
    // The typed getters return the default both for a missing key and for a key of another type.
    // Scanning with forEach tells the two apart, and the copy stays valid after the callback
    // returns.
    s.forEach([&](std::string_view k, const PrefsValue& v) {
        if (k == key) found = v;
    });
    return found;
}

// Floats are compared by their bytes because == gets two cases wrong for this purpose: NaN never
// equals itself, and -0.0f equals 0.0f although the sign was lost. The index check comes first so
// that std::get<float>(b) cannot throw.
bool sameBits(const PrefsValue& a, const PrefsValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        return std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

TEST(PrefsStoreMemory, TypedReadsAndDefaults) {
    PrefsStore s;
    s.setInt("i", 7);
    s.setFloat("f", 2.5f);
    s.setString("s", "hello");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Each key answers only to its own type; any other read, and any missing key, gives the
    // caller's default (-1, -1.5, "dflt").
    const Case cases[] = {
        {"i", 7, -1.5f, "dflt"},
        {"f", -1, 2.5f, "dflt"},
        {"s", -1, -1.5f, "hello"},
        {"missing", -1, -1.5f, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.getInt(c.key, -1), c.asInt);
        EXPECT_EQ(s.getFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(s.getString(c.key, "dflt"), c.asString);
    }
    // With no default argument the getters fall back to the zero value of their type.
    EXPECT_EQ(s.getInt("missing"), 0);
    EXPECT_EQ(s.getFloat("missing"), 0.0f);
    EXPECT_EQ(s.getString("missing"), "");
    EXPECT_TRUE(s.hasKey("f"));
    EXPECT_FALSE(s.hasKey("missing"));

    // Writing another type replaces the key's type too.
    s.setString("i", "now text");
    // The old 7 must be gone, not kept beside the text under a second type.
    EXPECT_EQ(s.getInt("i", -1), -1);
    EXPECT_EQ(s.getString("i"), "now text");

    s.deleteKey("f");
    EXPECT_FALSE(s.hasKey("f"));
    EXPECT_EQ(s.getFloat("f", 9.0f), 9.0f);
    // "i" and "s" are still held at this point, so a size of 0 shows that deleteAll() removed
    // them.
    s.deleteAll();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_FALSE(s.hasKey("s"));
}

TEST(PrefsStoreMemory, UnchangedWritesLeaveNothingToSave) {
    // This store is never opened. save() still succeeds and clears the unsaved mark, unlike after
    // a failed open(), where it must report failure.
    PrefsStore s;
    s.setFloat("mainVol", 35);
    s.setString("lang", "English");
    ASSERT_TRUE(s.save().ok());
    // What the volume control does every frame.
    s.setFloat("mainVol", 35);
    s.setString("lang", "English");
    // If equal writes counted as changes, a setter called every frame would keep the store
    // permanently dirty.
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.setFloat("mainVol", 36);
    EXPECT_TRUE(s.hasUnsavedChanges());
}

TEST_F(PrefsStoreTest, ValuesSurviveSaveAndReopen) {
    // Values at the edges of each type, plus keys and strings that a careless SQL layer would
    // mangle. The length 3 for "a\0b" keeps the bytes after the NUL, where the plain constructor
    // would stop at "a". NaN is here because SQLite has no such value and turns a bound NaN into
    // NULL. The key with the quote only survives if keys are not pasted into the SQL text.
    const std::vector<std::pair<std::string, PrefsValue>> cases = {
        {"int", 42},
        {"intMin", INT_MIN},
        {"intMax", INT_MAX},
        {"float", 0.1f},
        {"negZero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"big", std::numeric_limits<float>::max()},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"text", std::string("English")},
        {"empty", std::string()},
        {"utf8", std::string("\xe1\x80\x99\xe1\x80\xbc\xe1\x80\x94\xe1\x80\xba")},
        {"embeddedNul", std::string("a\0b", 3)},
        {"quote'; DROP TABLE prefs; --", 1},
        {"", std::string("empty key")},
    };
    const std::string path = file("p.sqlite3");
    {
        PrefsStore s;
        ASSERT_EQ(s.open(path).code, PrefsStatus::Code::Ok);
        EXPECT_TRUE(s.onDisk());
        for (const auto& [k, v] : cases) put(s, k, v);
        ASSERT_TRUE(s.save().ok());
    }
    PrefsStore s;
    ASSERT_EQ(s.open(path).code, PrefsStatus::Code::Ok);
    // An exact count rules out stray rows and two keys merged into one, which the lookups below
    // would not show.
    EXPECT_EQ(s.size(), cases.size());
    for (const auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        auto got = lookup(s, k);
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(sameBits(*got, v));
    }
}

TEST_F(PrefsStoreTest, ChangesWithoutSaveAreLostOnReopen) {
    const std::string path = file("p.sqlite3");
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        s.setInt("kept", 1);
        s.setInt("changed", 1);
        s.setInt("deleted", 1);
        ASSERT_TRUE(s.save().ok());
        // One update, one deletion and one insertion are left pending; destroying the store must
        // not flush them.
        s.setInt("changed", 2);
        s.deleteKey("deleted");
        s.setInt("added", 1);
        EXPECT_TRUE(s.hasUnsavedChanges());
    }  // no save: gone
    PrefsStore s;
    ASSERT_TRUE(s.open(path).ok());
    EXPECT_EQ(s.getInt("kept"), 1);
    EXPECT_EQ(s.getInt("changed"), 1);
    EXPECT_EQ(s.getInt("deleted"), 1);
    EXPECT_FALSE(s.hasKey("added"));
}

TEST_F(PrefsStoreTest, DeletionsReachDiskOnSave) {
    const std::string path = file("p.sqlite3");
    // Each call opens a new store, so the checks see what reached the disk and not what an earlier
    // store remembers. EXPECT_EQ is used because ASSERT_EQ contains a bare return and would not
    // compile in a lambda that returns a value.
    const auto reopened = [&] {
        auto s = std::make_unique<PrefsStore>();
        EXPECT_EQ(s->open(path).code, PrefsStatus::Code::Ok);
        return s;
    };
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        for (const char* k : {"a", "b", "c", "d"}) s.setInt(k, 1);
        ASSERT_TRUE(s.save().ok());
        s.deleteKey("b");
        s.deleteKey("c");
        s.setString("c", "back");  // deleted then written again before the save
        s.setInt("new", 5);
        s.deleteKey("new");  // never reached disk
        ASSERT_TRUE(s.save().ok());
    }
    {
        auto s = reopened();
        // Left are "a", "c" and "d": "b" was deleted, "c" was deleted and written back, and "new"
        // came and went between two saves.
        EXPECT_EQ(s->size(), 3u);
        EXPECT_FALSE(s->hasKey("b"));
        EXPECT_FALSE(s->hasKey("new"));
        EXPECT_EQ(s->getString("c"), "back");
        // The order matters: "after" is written once everything has been deleted, so the save must
        // drop the three old rows and still keep this one.
        s->deleteAll();
        s->setInt("after", 9);
        ASSERT_TRUE(s->save().ok());
    }
    {
        auto s = reopened();
        EXPECT_EQ(s->size(), 1u);
        EXPECT_EQ(s->getInt("after"), 9);
        s->deleteAll();
        ASSERT_TRUE(s->save().ok());
    }
    EXPECT_EQ(reopened()->size(), 0u);
}

TEST_F(PrefsStoreTest, SaveWritesOnlyWhatChanged) {
    const std::string path = file("p.sqlite3");
    // This store stays open while the other writer commits, so it must not hold a lock on the file
    // between saves.
    PrefsStore s;
    ASSERT_TRUE(s.open(path).ok());
    s.setInt("mine", 1);
    s.setInt("theirs", 1);
    ASSERT_TRUE(s.save().ok());
    // Another writer changes a key this store does not touch again: a save that rewrote
    // everything would put the old value back.
    rawExec(path, "UPDATE prefs SET value = 99 WHERE key = 'theirs'");
    s.setInt("mine", 2);
    ASSERT_TRUE(s.save().ok());

    PrefsStore again;
    ASSERT_TRUE(again.open(path).ok());
    EXPECT_EQ(again.getInt("mine"), 2);
    EXPECT_EQ(again.getInt("theirs"), 99);
}

TEST_F(PrefsStoreTest, MissingFileIsCreatedWithItsDirectories) {
    const std::string path = file("a/b/c/prefs.sqlite3");
    PrefsStore s;
    const PrefsStatus st = s.open(path);
    EXPECT_EQ(st.code, PrefsStatus::Code::Ok) << st.message;
    // No save() has run yet, so open() itself must have created the file and the three missing
    // directories.
    EXPECT_TRUE(fs::is_regular_file(path));
    // A zero-length file (a crash before the first write) holds nothing: used as new.
    const std::string empty = file("empty.sqlite3");
    writeBytes(empty, "");
    PrefsStore e;
    EXPECT_EQ(e.open(empty).code, PrefsStatus::Code::Ok);
    e.setInt("x", 1);
    EXPECT_TRUE(e.save().ok());
    // Two entries are expected, the directory "a" and empty.sqlite3. A leftover journal or a
    // set-aside copy of the zero-length file would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(PrefsStoreTest, MemoryPathNeverTouchesDisk) {
    const fs::path cwd = fs::current_path();
    // Working inside the scratch directory means that a store which took the memory path for a
    // relative file name would leave a file there, and the last check would find it.
    fs::current_path(dir_);
    PrefsStore s;
    EXPECT_EQ(s.open(PrefsStore::kMemoryPath).code, PrefsStatus::Code::Ok);
    EXPECT_FALSE(s.onDisk());
    s.setInt("x", 1);
    EXPECT_TRUE(s.save().ok());
    // In memory mode a save has nothing to write, yet it must still clear the unsaved mark.
    EXPECT_FALSE(s.hasUnsavedChanges());
    EXPECT_EQ(s.getInt("x"), 1);
    // The working directory belongs to the whole process, so it is put back before the scratch
    // directory can go away.
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefsStoreTest, PathThatLooksLikeAUriIsJustAFileName) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    // If SQLite were allowed to parse URIs, this name would mean an in-memory database and "x"
    // would be lost with the first store. Finding it again after the reopen shows that the name
    // was taken literally.
    const std::string name = "file:prefs.sqlite3?mode=memory";
    {
        PrefsStore s;
        EXPECT_EQ(s.open(name).code, PrefsStatus::Code::Ok);
        s.setInt("x", 1);
        EXPECT_TRUE(s.save().ok());
    }
    PrefsStore s;
    EXPECT_EQ(s.open(name).code, PrefsStatus::Code::Ok);
    EXPECT_EQ(s.getInt("x"), 1);
    fs::current_path(cwd);
    // The query part belongs to the file name too: the whole string has to exist as one file.
    EXPECT_TRUE(fs::is_regular_file(dir_ / name));
}

// Files that are not valid stores, built in the scratch directory.
struct BadFile {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; they work from the path and
    // the constants of this file alone.
    void (*make)(const std::string& path);
    const char* reason;  // part of the message
};

const std::string kOurHeader =
    "PRAGMA application_id=" + std::to_string(PrefsStore::kApplicationId) +
    "; PRAGMA user_version=1; "
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);";

// The entries go from bytes that are not SQLite at all, through foreign or altered schemas, to bad
// rows and damaged pages. Each reason ties the rejection to the check meant to catch it. Explicit
// string lengths keep embedded NULs: 17 is the 14 characters of text plus three bytes.
const BadFile kBadFiles[] = {
    {"garbage",
     [](const std::string& p) { writeBytes(p, std::string("not a database\0\x01\x02", 17)); },
     "not an SQLite database"},
    {"one byte", [](const std::string& p) { writeBytes(p, "S"); }, "not an SQLite database"},
    {"truncated header",
     [](const std::string& p) {
         // 16 + 84 makes 100 bytes, exactly the size of an SQLite file header: the magic string is
         // right, but the fields after it are filler and no page content follows.
         writeBytes(p, std::string("SQLite format 3\0", 16) + std::string(84, '\x7f'));
     },
     ""},
    {"someone else's database",
     [](const std::string& p) { rawExec(p, "CREATE TABLE t (x); INSERT INTO t VALUES (1);"); },
     "application id 0"},
    {"newer schema version",
     [](const std::string& p) { rawExec(p, kOurHeader + "PRAGMA user_version=2;"); },
     "schema version 2"},
    {"extra trigger",
     [](const std::string& p) {
         // This trigger empties the table after every insert, so saves would appear to succeed and
         // keep nothing. Checking the prefs table alone would not notice it.
         rawExec(p, kOurHeader +
                        "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
     },
     "trigger 't'"},
    {"altered table",
     [](const std::string& p) {
         // The application id and version are right, so only comparing the table's definition can
         // reject this file. It lacks the NOT NULL constraints and has one column too many.
         rawExec(p, "PRAGMA application_id=" + std::to_string(PrefsStore::kApplicationId) +
                        "; PRAGMA user_version=1; CREATE TABLE prefs (key TEXT PRIMARY KEY, type "
                        "TEXT, value, more);");
     },
     "another definition"},
    {"int row holding text",
     [](const std::string& p) {
         // The value column has no declared type, so SQLite stores the text as it is; the mismatch
         // with 'int' can only be noticed when the row is read.
         rawExec(p, kOurHeader + "INSERT INTO prefs VALUES ('k', 'int', 'seven');");
     },
     "unreadable row for key 'k'"},
    {"unknown type",
     [](const std::string& p) {
         rawExec(p, kOurHeader + "INSERT INTO prefs VALUES ('k', 'bool', 1);");
     },
     "type 'bool'"},
    {"int out of range",
     [](const std::string& p) {
         // 4294967296 is 2^32. Cut down to 32 bits it becomes 0, so a read without a range check
         // would load a wrong but plausible value.
         rawExec(p, kOurHeader + "INSERT INTO prefs VALUES ('k', 'int', 4294967296);");
     },
     "out of range"},
    {"format this SQLite cannot write",
     [](const std::string& p) {
         rawExec(p, kOurHeader);
         std::string bytes = readBytes(p);
         bytes[19] = 3;  // read-only to us: it would load and then never save
         writeBytes(p, bytes);
     },
     "format version"},
    {"damaged page",
     [](const std::string& p) {
         rawExec(p, kOurHeader + "INSERT INTO prefs VALUES ('k', 'int', 1);");
         std::string bytes = readBytes(p);
         // Scribble over the table's b-tree page (the second of the file).
         const std::size_t page = 4096;
         // The 64 bytes cover the start of the page, where its type byte and header sit, and 0xff
         // is not a valid b-tree page type. Page one stays intact, so the file still looks like a
         // proper store until the table is read. The second bound keeps the loop inside a file
         // shorter than expected.
         for (std::size_t i = page; i < page + 64 && i < bytes.size(); ++i) bytes[i] = '\xff';
         writeBytes(p, bytes);
     },
     ""},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one inherited through PrefsStoreTest.
class PrefsBadFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefsBadFileTest, IsSetAsideAndAFreshStoreUsed) {
    const BadFile& bad = GetParam();
    const std::string path = file("prefs.sqlite3");
    bad.make(path);
    const std::string original = readBytes(path);
    // A zero-length file is accepted as new instead of being set aside, so an entry that wrote
    // nothing would test the wrong path.
    ASSERT_FALSE(original.empty());

    PrefsStore s;
    // Taken right before open(), so the comparison below proves that exactly one line was logged.
    const std::size_t logged = runtime::Logger::lineCount();
    const PrefsStatus st = s.open(path);
    ASSERT_EQ(st.code, PrefsStatus::Code::SetAside) << st.message;
    // SetAside still counts as ok(): the fresh store can be used and saved, and callers that need
    // to know about the lost values look at the code.
    EXPECT_TRUE(st.ok());
    const std::vector<std::string> lines = runtime::Logger::lines();
    ASSERT_EQ(runtime::Logger::lineCount(), logged + 1);
    EXPECT_NE(lines.back().find("ERROR " + st.message), std::string::npos) << lines.back();
    EXPECT_NE(st.message.find(bad.reason), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(st.setAsidePath), std::string::npos) << st.message;
    // rfind with position 0 can only match at the start, so this is a prefix test: the copy stays
    // beside the original under a recognisable name.
    EXPECT_EQ(st.setAsidePath.rfind(path + ".corrupt-", 0), 0u) << st.setAsidePath;
    EXPECT_EQ(readBytes(st.setAsidePath), original);  // kept byte for byte
    EXPECT_EQ(s.size(), 0u);

    s.setString("SelectedLanguage", "Myanmar");
    ASSERT_TRUE(s.save().ok());
    PrefsStore again;
    // Ok, and not SetAside a second time, shows that the replacement file is itself a valid store.
    EXPECT_EQ(again.open(path).code, PrefsStatus::Code::Ok);
    EXPECT_EQ(again.getString("SelectedLanguage"), "Myanmar");
}

// GoogleTest allows only letters, digits and underscores in these names, so "someone else's
// database" becomes someone_else_s_database. Entry names must stay distinct after this mapping.
// The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(, PrefsBadFileTest, ::testing::ValuesIn(kBadFiles), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST_F(PrefsStoreTest, SetAsideNeverOverwritesAnEarlierCopy) {
    const std::string path = file("prefs.sqlite3");
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {
        // Replaces the fresh store that the previous pass left at this path, so every pass has a
        // new invalid file to move.
        writeBytes(path, "junk " + std::to_string(i));
        PrefsStore s;
        const PrefsStatus st = s.open(path);
        ASSERT_EQ(st.code, PrefsStatus::Code::SetAside);
        asides.push_back(st.setAsidePath);
    }
    // Same second, three different names, each with its own bytes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readBytes(asides[i]), "junk " + std::to_string(i));
}

TEST_F(PrefsStoreTest, StaleJournalMovesAsideWithTheFile) {
    const std::string path = file("prefs.sqlite3");
    writeBytes(path, "junk");
    // SQLite looks for a journal under exactly this name and may roll it back into the database
    // beside it. Left in place, it would sit next to the fresh store.
    writeBytes(path + "-journal", "old journal");
    PrefsStore s;
    const PrefsStatus st = s.open(path);
    ASSERT_EQ(st.code, PrefsStatus::Code::SetAside);
    // The suffix is kept on the new name, so the copy and its journal still belong together.
    EXPECT_EQ(readBytes(st.setAsidePath + "-journal"), "old journal");
    s.setInt("x", 1);
    ASSERT_TRUE(s.save().ok());
    PrefsStore again;
    ASSERT_EQ(again.open(path).code, PrefsStatus::Code::Ok);
    EXPECT_EQ(again.getInt("x"), 1);
}

TEST_F(PrefsStoreTest, UnusablePathFailsAndKeepsWorkingInMemory) {
    // A directory where the file should be, a file where a directory should be, a FIFO (whose
    // header read would block forever), a device, and no path at all.
    fs::create_directory(file("isdir"));
    writeBytes(file("isfile"), "x");
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* message;  // part of the reason
    };
    for (const Case& c :
         {Case{file("isdir"), "is not a regular file"},
          Case{file("isfile") + "/prefs.sqlite3", "cannot"},
          Case{file("fifo"), "is not a regular file"}, Case{"/dev/null", "is not a regular file"},
          Case{std::string(), "no file to keep them in"}}) {
        SCOPED_TRACE(c.path);
        PrefsStore s;
        const PrefsStatus st = s.open(c.path);
        EXPECT_EQ(st.code, PrefsStatus::Code::Failed);
        EXPECT_NE(st.message.find(c.message), std::string::npos) << st.message;
        EXPECT_FALSE(s.onDisk());
        s.setInt("x", 3);
        EXPECT_EQ(s.getInt("x"), 3);
        // An unopened or memory store may report a successful save, but here the caller asked for
        // a file and did not get one, so the failure must show and the change must stay pending.
        EXPECT_FALSE(s.save().ok());  // not reported as saved
        EXPECT_TRUE(s.hasUnsavedChanges());
    }
    // These paths belong to something else, so a failed open() must neither move them aside nor
    // write to them.
    EXPECT_TRUE(fs::is_directory(file("isdir")));
    EXPECT_EQ(readBytes(file("isfile")), "x");
    EXPECT_EQ(fs::status(file("fifo")).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(file("fifo") + "-journal"));
}

// A valid store the player may only read (owned by someone else, mode 0444): SQLite opens it
// read-only without a word, so it must be refused at open instead of failing every save.
TEST_F(PrefsStoreTest, StoreThatCanOnlyBeReadIsRefusedAtOpen) {
    const std::string path = file("prefs.sqlite3");
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        s.setInt("checkpointIndex", 2);
        ASSERT_TRUE(s.save().ok());
    }
    const std::string before = readBytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The child may run under another user id. Mode 0755 lets it enter the directory and reach the
    // file, but not create anything in there.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // Root writes whatever the mode says: open the store as an unprivileged user then.
    int fds[2];
    // Assertions that fail in a forked child do not reach the parent's test result, so the child
    // sends its findings back as text and the parent checks them.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // The group goes first: once the user id has been dropped, the process no longer has the
        // right to change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        PrefsStore s;
        const PrefsStatus st = s.open(path);
        // The fields are the status code, onDisk(), the loaded checkpointIndex and the message,
        // separated by spaces. The file holds 2, so a 0 in third place means that nothing was
        // loaded from it.
        const std::string report = std::to_string(static_cast<int>(st.code)) + " " +
                                   std::to_string(s.onDisk()) + " " +
                                   std::to_string(s.getInt("checkpointIndex")) + " " + st.message;
        if (write(fds[1], report.data(), report.size()) < 0) _exit(4);
        // _exit ends the child here without running the exit handlers or flushing the output
        // buffers it inherited from the test process.
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop would never see end of file and
    // would hang.
    close(fds[1]);
    std::string report;
    char buf[512];
    // A pipe may deliver the report in pieces, so they are joined until end of file. Reading comes
    // before waitpid so that the child cannot block on a full pipe while the parent waits for it
    // to exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Failed, memory only, nothing loaded into a store that would never save.
    EXPECT_EQ(
        report.rfind(std::to_string(static_cast<int>(PrefsStatus::Code::Failed)) + " 0 0 ", 0), 0u)
        << report;
    EXPECT_NE(report.find("can only be read"), std::string::npos) << report;
    EXPECT_EQ(readBytes(path), before);  // left exactly as it was
}

// Another program holding the file locked makes it unreadable for a while, not invalid:
// open must leave it in place, and a save that cannot get the lock must keep its changes.
TEST_F(PrefsStoreTest, LockedFileIsNeitherSetAsideNorReportedSaved) {
    const std::string path = file("prefs.sqlite3");
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        s.setInt("x", 1);
        ASSERT_TRUE(s.save().ok());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps out readers as well as writers in rollback-journal mode, so
    // open() cannot even load the rows.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PrefsStore s;
        EXPECT_EQ(s.open(path).code, PrefsStatus::Code::Failed);
        EXPECT_FALSE(s.onDisk());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);

    PrefsStore s;
    ASSERT_EQ(s.open(path).code, PrefsStatus::Code::Ok);
    EXPECT_EQ(s.getInt("x"), 1);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.setInt("x", 2);
    // This also discards the x = 2 set just above, so the pending work is "delete everything, then
    // write y". Both parts have to survive the failed save.
    s.deleteAll();
    s.setInt("y", 3);
    EXPECT_EQ(s.save().code, PrefsStatus::Code::Failed);
    EXPECT_TRUE(s.hasUnsavedChanges());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(s.save().ok());  // the pending changes, deleteAll included, go now

    PrefsStore again;
    ASSERT_EQ(again.open(path).code, PrefsStatus::Code::Ok);
    EXPECT_FALSE(again.hasKey("x"));
    EXPECT_EQ(again.getInt("y"), 3);
    // Neither the failed open nor the failed save may have treated the locked file as damaged and
    // moved it.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// Remembers one environment variable and restores it on destruction, also when it was not set
// before. The environment is shared by the whole process, so without this the cases below would
// leak into later tests.
class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied into a string because the pointer from getenv may become invalid once the
        // variable is changed.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A null value removes the variable, which is a different state from setting it to an empty
    // string.
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefsStoreDefaultPath, FollowsTheDataDirectoryConvention) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins. A relative one is ignored and the path is built from HOME,
    // and a relative HOME counts no more than a missing one.
    const Case cases[] = {
        {"/data", "/home/u", "/data/sidelane/prefs.sqlite3"},
        {nullptr, "/home/u", "/home/u/.local/share/sidelane/prefs.sqlite3"},
        {"", "/home/u", "/home/u/.local/share/sidelane/prefs.sqlite3"},
        {"relative/dir", "/home/u", "/home/u/.local/share/sidelane/prefs.sqlite3"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(PrefsStore::defaultPath(), c.expected);
    }
}

TEST(PrefsFacade, ForwardsToTheCurrentStoreAndFallsBackToMemory) {
    using platform::Prefs;
    // An earlier test may have left a store installed, so the fallback is selected explicitly.
    PrefsStore::setCurrent(nullptr);
    Prefs::setInt("weapon", 1);  // no store yet: kept in memory, nothing crashes
    EXPECT_EQ(Prefs::getInt("weapon"), 1);
    Prefs::save();
    {
        PrefsStore store;
        PrefsStore::setCurrent(&store);
        // "weapon" went into the fallback store, and installing another store must not carry it
        // over.
        EXPECT_FALSE(Prefs::hasKey("weapon"));
        Prefs::setFloat("mainVol", 35);
        Prefs::setString("SelectedLanguage", "Myanmar");
        EXPECT_EQ(Prefs::getInt("GraphicsQuality", 1), 1);
        // Read from the store directly, which proves that the facade wrote there and not into its
        // fallback.
        EXPECT_EQ(store.getFloat("mainVol"), 35.0f);
        EXPECT_EQ(Prefs::getString("SelectedLanguage", "English"), "Myanmar");
        // The key exists but holds a float, so the typed rule applies through the facade as well
        // and the default comes back.
        EXPECT_EQ(Prefs::getInt("mainVol", -1), -1);
        Prefs::deleteKey("mainVol");
        EXPECT_FALSE(store.hasKey("mainVol"));
        Prefs::deleteAll();
        EXPECT_EQ(store.size(), 0u);
    }
    // The store went away while current: the facade must not follow a dangling pointer.
    EXPECT_EQ(PrefsStore::current(), nullptr);
    // The fallback kept its value all the while; the deleteAll() above reached only the store that
    // was current then.
    EXPECT_EQ(Prefs::getInt("weapon"), 1);
    // The fallback outlives this test, so it is emptied for whatever runs next in the process.
    Prefs::deleteAll();
}

}  // namespace

namespace {

// Byte patches to a small valid store that once got past the checks on open and then failed
// every save. Whatever a patch does, an accepted file must take a save.
TEST_F(PrefsStoreTest, DamageFoundOnlyByWritingIsCaughtOnOpen) {
    const std::string path = file("prefs.sqlite3");
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        s.setFloat("playerX", 12.5f);
        s.setInt("checkpointIndex", 3);
        s.setString("SelectedLanguage", "Myanmar");
        for (int i = 0; i < 20; ++i) s.setInt("k" + std::to_string(i), i);
        ASSERT_TRUE(s.save().ok());
    }
    std::string bytes = readBytes(path);
    // 12288 is three pages of 4096 bytes. The offsets are taken modulo that size: 41634 lands at
    // 4770 in the second page, 46774 at 9910 and 24531 at 12243 in the third. 46774 is patched
    // twice, so its last value, 166, is the one that stays.
    ASSERT_EQ(bytes.size(), 12288u);  // the offsets below are for this layout
    // An index cell of the key index rewritten: its table rows still read fine.
    for (auto [offset, value] : {std::pair{41634, 162}, {46774, 182}, {46774, 166}, {24531, 211}})
        bytes[static_cast<std::size_t>(offset) % bytes.size()] = static_cast<char>(value);
    writeBytes(path, bytes);

    PrefsStore s;
    const PrefsStatus st = s.open(path);
    // Both outcomes are acceptable, refusing the file at open or taking it and then saving. Only
    // an accepted file whose save fails, or a Failed status, breaks the rule.
    if (st.code == PrefsStatus::Code::Ok) {
        // An insertion and a deletion together make the save change both the table and its key
        // index.
        s.setInt("fuzz", 7);
        s.deleteKey("k1");  // goes through the damaged index
        const PrefsStatus saved = s.save();
        EXPECT_TRUE(saved.ok()) << saved.message;
    } else {
        EXPECT_EQ(st.code, PrefsStatus::Code::SetAside) << st.message;
    }
}

}  // namespace

namespace {

// The file format as the notes write it down: a store made from the documented SQL alone must
// open as ours, not be set aside as a foreign file.
TEST_F(PrefsStoreTest, StoreMadeFromTheDocumentedFormatOpens) {
    const std::string notes =
        readBytes(std::string(SIDELANE_TESTS_DIR) + "/../docs/notes/prefs.md");
    const std::size_t begin = notes.find("```sql\n");
    ASSERT_NE(begin, std::string::npos);
    // 7 is the length of the opening fence, three backticks, "sql" and the newline, so the text
    // cut out below is just the SQL between the fences.
    const std::size_t end = notes.find("```", begin + 7);
    std::string sql = notes.substr(begin + 7, end - begin - 7);
    const std::string path = file("documented.sqlite3");
    // The added semicolon does no harm if the documented SQL already ends with one, since SQLite
    // skips empty statements. The extra row makes open() read a value too, so the documented type
    // name is checked along with the table.
    rawExec(path, sql + ";\nINSERT INTO prefs VALUES ('checkpointIndex', 'int', 2);");
    PrefsStore s;
    const PrefsStatus st = s.open(path);
    EXPECT_EQ(st.code, PrefsStatus::Code::Ok) << st.message;
    EXPECT_EQ(s.getInt("checkpointIndex"), 2);
}

}  // namespace
