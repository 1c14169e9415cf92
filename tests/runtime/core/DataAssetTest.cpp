// Data assets declared outside the engine: loaded from JSON under the assets folder through
// the scene field reader, named by scene fields, and read under renamed fields' old names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Engine.h"
#include "platform/Registry.h"
#include "runtime/core/Assets.h"
#include "support/TestWorld.h"

using testing_support::TestWorld;

namespace {

// Loads small JSON files from a scratch folder into the two records and the component declared
// here, and checks the values or the exact error text. StageBook holds Stage records by value and
// can point to another StageBook through sequel, while BookShelf holds a StageBook as a component
// field. That lets the same assets be reached by a direct loadAsset call, from another asset and
// from a scene. The fixture points the shared assets root at a new folder before each test and
// puts the old root back afterwards.
struct Stage {
    SL_RECORD(Stage)
    std::string scene;
    float parTime = 0;
};
void Stage::describeRecord(platform::TypeBuilder& t) {
    // Stages were timed by "time" before par times had a name of their own.
    t.field("scene", &Stage::scene).field("parTime", &Stage::parTime).alias("time", "parTime");
}

struct StageBook {
    SL_DATA_ASSET(StageBook)
    std::string title;
    int chapters = 0;
    std::vector<Stage> stages;
    platform::Asset<StageBook> sequel;
};
void StageBook::describeRecord(platform::TypeBuilder& t) {
    // Version 2 is the newest format accepted: the files below marked 1 or 2 load, and the one
    // marked 3 is refused as newer. The version is separate from the aliases, which work by key
    // name.
    t.field("title", &StageBook::title)
        .field("chapters", &StageBook::chapters)
        .field("stages", &StageBook::stages)
        .field("sequel", &StageBook::sequel)
        .version(2);
}
SL_REGISTER_DATA_ASSET(StageBook)

class BookShelf : public platform::Behaviour {
    SL_TYPE(BookShelf)
  public:
    platform::Asset<StageBook> book;
    std::string label;
};
void BookShelf::describe(platform::TypeBuilder& t) {
    // A scene may still say "caption" and fill label, but giving both keys is an error; neither
    // one silently wins.
    t.field("book", &BookShelf::book).field("label", &BookShelf::label).alias("caption", "label");
}
SL_REGISTER(BookShelf)

// A scratch assets folder; asset paths are cached for the run, so every file name is used once.
class DataAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = runtime::Assets::root();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/sidelane-data-XXXXXX";
        root_ = mkdtemp(dir);
        std::filesystem::create_directories(root_ + "/data");
        runtime::Assets::setRoot(root_);
    }
    void TearDown() override {
        // The old root goes back first, so the setting does not name a folder that has just been
        // deleted.
        runtime::Assets::setRoot(old_);
        std::filesystem::remove_all(root_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load. An existing file is overwritten, which the error test uses to replace broken
    // text. Only the data subfolder is created, so rel should stay inside it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ + "/" + rel) << text;
    }
    // Expects the load to fail and hands back its message. EXPECT does not stop the test, so an
    // unexpected success is still followed by the caller's comparison.
    std::string error(const std::string& rel) {
        std::string e;
        EXPECT_FALSE(platform::loadAsset<StageBook>(rel, &e)) << rel;
        return e;
    }

    std::string old_, root_;
};

TEST_F(DataAssets, LoadOnceWithRecordsListsAndOldFieldNames) {
    write("data/book.json", R"({"version": 1, "title": "Lanes", "chapters": 3,
        "stages": [{"scene": "a.json", "parTime": 12.5}, {"scene": "b.json", "time": 30}],
        "sequel": "data/book2.json"})");
    // Written before the first load because loading book.json follows sequel. The path counts from
    // the assets root, not from the folder of book.json.
    write("data/book2.json", R"({"version": 2, "title": "More lanes"})");
    std::string e;
    platform::Asset<StageBook> book = platform::loadAsset<StageBook>("data/book.json", &e);
    ASSERT_TRUE(book) << e;
    EXPECT_EQ(book->title, "Lanes");
    EXPECT_EQ(book->chapters, 3);
    ASSERT_EQ(book->stages.size(), 2u);
    EXPECT_EQ(book->stages[0].scene, "a.json");
    EXPECT_FLOAT_EQ(book->stages[0].parTime, 12.5f);
    EXPECT_FLOAT_EQ(book->stages[1].parTime, 30) << "the old name reads into the renamed field";
    ASSERT_TRUE(book->sequel);
    EXPECT_EQ(book->sequel->title, "More lanes");
    // Pointer equality shows that the second load returned the object already in memory instead of
    // a fresh copy.
    EXPECT_EQ(platform::loadAsset<StageBook>("data/book.json").ptr, book.ptr);
    EXPECT_EQ(runtime::Assets::pathOf(book.ptr), "data/book.json");
}

TEST_F(DataAssets, ErrorsNameTheFileAndThePointer) {
    struct Case {
        const char* file;
        const char* text;   // nullptr: the file is not there
        std::string error;  // after the file's full path
    };
    // Pointers use the key as written in the file, so the clash is reported at /stages/0/time and
    // not at parTime. The syntax case is 14 bytes long, and the error falls at byte 15, where the
    // next member should begin. 3000000000 is a whole number but exceeds the int limit of
    // 2147483647.
    const Case cases[] = {
        {"data/e_type.json", R"({"version": 1, "stages": [{"parTime": "slow"}]})",
         ": /stages/0/parTime: expected a number"},
        {"data/e_field.json", R"({"version": 1, "titel": "x"})",
         ": /titel: no such field in StageBook"},
        {"data/e_both.json", R"({"version": 1, "stages": [{"time": 1, "parTime": 2}]})",
         ": /stages/0/time: the old name of parTime, which is also given"},
        {"data/e_big.json", R"({"version": 1, "chapters": 3000000000})",
         ": /chapters: expected a whole number that fits the field"},
        {"data/e_newer.json", R"({"version": 3, "title": "x"})",
         ": /version: version 2 or older (a newer format than this build reads)"},
        {"data/e_noversion.json", R"({"title": "x"})",
         ": /version: the format version, a whole number"},
        {"data/e_syntax.json", R"({"version": 1,)", ": /: valid JSON (a syntax error at byte 15)"},
        {"data/e_self.json", R"({"version": 1, "sequel": "data/e_self.json"})",
         ": /sequel: cannot load StageBook \"data/e_self.json\": " +
             std::string("{root}/data/e_self.json") +
             ": /: a data file that does not refer back to itself"},
        {"data/e_missing.json", nullptr, ": /: a readable file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) write(c.file, c.text);
        std::string expected = c.error;
        // The self-reference case has a second message nested inside the first, with a full path
        // of its own. Its six-character marker is swapped for the scratch folder here.
        if (auto at = expected.find("{root}"); at != std::string::npos)
            expected.replace(at, 6, root_);
        EXPECT_EQ(error(c.file), root_ + "/" + c.file + expected);
        // A broken file is not cached: fixed, it loads.
        write(c.file, R"({"version": 1, "title": "fixed"})");
        std::string e;
        // For e_missing.json this is the first time the file exists, so a failed lookup is not
        // remembered either.
        auto fixed = platform::loadAsset<StageBook>(c.file, &e);
        ASSERT_TRUE(fixed) << e;
        EXPECT_EQ(fixed->title, "fixed");
    }
}

TEST_F(DataAssets, SceneFieldsNameThemAndOldComponentFieldNamesStillLoad) {
    write("data/shelf.json", R"({"version": 1, "title": "On the shelf"})");
    // A fraction is refused as not whole; the e_big case above is whole but out of range and gets
    // the longer message.
    write("data/shelf_bad.json", R"({"version": 1, "chapters": 1.5})");
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [{"name": "Shelf", "components": [
        {"type": "BookShelf", "fields": {"book": "data/shelf.json", "caption": "old name"}}]}]})"),
              "");
    auto* shelf = platform::findByName("Shelf")->getComponent<BookShelf>();
    ASSERT_NE(shelf, nullptr);
    ASSERT_TRUE(shelf->book);
    EXPECT_EQ(shelf->book->title, "On the shelf");
    EXPECT_EQ(shelf->label, "old name");

    // The message is built from the outside in: the scene file and the field's pointer, then the
    // asset's own path and the pointer inside it.
    EXPECT_EQ(w.load(R"({"version": 1, "objects": [{"components": [
        {"type": "BookShelf", "fields": {"book": "data/shelf_bad.json"}}]}]})"),
              "test.json: /objects/0/components/0/fields/book: cannot load StageBook "
              "\"data/shelf_bad.json\": " +
                  root_ + "/data/shelf_bad.json: /chapters: expected a whole number");
    EXPECT_EQ(w.load(R"({"version": 1, "objects": [{"components": [
        {"type": "BookShelf", "fields": {"caption": "a", "label": "b"}}]}]})"),
              "test.json: /objects/0/components/0/fields/caption: the old name of label, which "
              "is also given");
}

}  // namespace
