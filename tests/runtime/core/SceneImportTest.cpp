// Scene files that import a stored object from a template file under the assets folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Physics.h"
#include "runtime/core/Assets.h"
#include "support/TestWorld.h"

using platform::GameObject;
using testing_support::TestWorld;

namespace {

// A scratch assets folder holding the templates; the previous folder comes back afterwards.
class SceneImport : public ::testing::Test {
  protected:
    // The previous root is read before setRoot replaces it, since TearDown has nothing else to
    // restore it from.
    void SetUp() override {
        old_ = runtime::Assets::root();
        // mkdtemp overwrites the trailing X characters with a unique suffix, so the path has to be
        // a writable array and not a pointer to a literal.
        char dir[] = "/tmp/sidelane-import-XXXXXX";
        root_ = mkdtemp(dir);
        std::filesystem::create_directories(root_ + "/templates");
        // The joint refers to "anchor", an id this template does not define, so a scene importing
        // it loads only if it supplies an object with that id and a RigidBody. The lid's RigidBody
        // has no "fields" key at all, which lets a test see "set" add one.
        write("templates/crate.json", R"({"version": 1, "object":
            {"id": "crate", "name": "Crate", "tag": "box", "transform": {"position": [0, 5, 0], "scale": 2},
             "components": [{"type": "RigidBody", "fields": {"mass": 3}},
                            {"type": "FixedJoint", "fields": {"connectedBody": {"ref": "anchor"}}}],
             "children": [{"id": "lid", "name": "Lid", "transform": {"position": [0, 1, 0]},
                           "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]}]}})");
        // Imports the crate from inside a template, which is the nesting the loader refuses.
        write(
            "templates/nested.json",
            R"({"version": 1, "object": {"name": "Outer", "children": [{"import": "templates/crate.json"}]}})");
        // Version 2 is above what the loader reads, so this one is rejected for being too new.
        write("templates/old.json", R"({"version": 2, "object": {}})");
        // Shaped like a scene, with a list under "objects" where a template holds a single
        // "object".
        write("templates/list.json", R"({"version": 1, "objects": []})");
        // A number stands where the fields object belongs, so "set" has no object to write into.
        write("templates/odd_fields.json",
              R"({"version": 1, "object": {"components": [{"type": "RigidBody", "fields": 5}]}})");
        runtime::Assets::setRoot(root_);
    }
    // The root is pointed back before the folder is deleted, so Assets is not left naming a folder
    // that is gone.
    void TearDown() override {
        runtime::Assets::setRoot(old_);
        std::filesystem::remove_all(root_);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next step reads it. Parent folders must already exist, because ofstream does not
    // create them.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ + "/" + rel) << text;
    }

    std::string old_, root_;
};

// Follows one import through the whole merge: values from the entry, values kept from the
// template, and references crossing the boundary in both directions.
TEST_F(SceneImport, StoredObjectTakesTheEntrysTransformFieldsAndCrossReferences) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [
        {"id": "anchor", "name": "Anchor", "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}]},
        {"import": "templates/crate.json", "transform": {"position": [1, 2, 3]},
         "set": {"RigidBody.mass": 7, "BoxCollider.size": [2, 2, 2]}},
        {"id": "holder", "name": "Holder", "components": [
            {"type": "RigidBody"}, {"type": "FixedJoint", "fields": {"connectedBody": {"ref": "lid"}}}]}]})"),
              "");
    GameObject* crate = w.byId("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_EQ(crate->tag(), "box");
    // Position from the entry; the stored scale stays.
    EXPECT_EQ(crate->transform().position(), platform::Vec3(1, 2, 3));
    // The template writes the scale as the single number 2, which loads as the same factor on the
    // three axes. The entry's transform has no scale, so it replaces the position alone.
    EXPECT_EQ(crate->transform().localScale(), platform::Vec3(2, 2, 2));
    // "set" reaches every component of the type in the tree, the child's too.
    EXPECT_EQ(crate->getComponent<platform::RigidBody>()->mass, 7.0f);
    // The lid is found under the id written in the template, so imported ids are looked up like
    // those of the scene.
    GameObject* lid = w.byId("lid");
    ASSERT_NE(lid, nullptr);
    // The template gives the crate mass 3 and the lid none, and both end at 7: "set" replaces a
    // stored value and also adds one that was absent.
    EXPECT_EQ(lid->getComponent<platform::RigidBody>()->mass, 7.0f);
    EXPECT_EQ(lid->getComponent<platform::BoxCollider>()->size, platform::Vec3(2, 2, 2));
    // The stored object points into the scene, and the scene into the stored object.
    EXPECT_EQ(crate->getComponent<platform::FixedJoint>()->connectedBody.get(),
              w.byId("anchor")->getComponent<platform::RigidBody>());
    // The reference names the object "lid", while the field ends up holding that object's
    // RigidBody, picked by the type of the field.
    EXPECT_EQ(w.byId("holder")->getComponent<platform::FixedJoint>()->connectedBody.get(),
              lid->getComponent<platform::RigidBody>());
}

// The first load must fail on the template that imports a template; the second shows the same
// crate import accepted under an ordinary child list.
TEST_F(SceneImport, ImportsWorkAmongChildrenAndTemplates) {
    TestWorld w;
    // This scene has no "anchor" for the crate's joint either, yet the error returned is the one
    // about the nested import.
    ASSERT_EQ(
        w.load(R"({"version": 1,
        "objects": [{"id": "shelf", "name": "Shelf", "children": [{"import": "templates/crate.json"}]}],
        "templates": [{"import": "templates/nested.json"}]})"),
        "test.json: /templates/0/import: templates/nested.json: a template may not import another");
    // With the anchor supplied, the crate's reference resolves and the load succeeds.
    ASSERT_EQ(w.load(R"({"version": 1,
        "objects": [{"id": "anchor", "components": [{"type": "RigidBody"}]},
                    {"id": "shelf", "name": "Shelf", "children": [{"import": "templates/crate.json"}]}]})"),
              "");
    GameObject* crate = w.byId("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->transform().parent(), &w.byId("shelf")->transform());
}

// One import entry that must fail, with the exact error expected for it.
struct BadImport {
    // Becomes the suffix of the test name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Pasted between the brackets of the "objects" list, so it may hold several entries separated
    // by commas, as the "twice" case does.
    const char* entry;
    // Compared as a whole, so rewording a loader message means changing it here too.
    const char* message;
};

// Combines the scratch assets folder with the parameter access that TEST_P needs.
class BadImports : public SceneImport, public ::testing::WithParamInterface<BadImport> {};

TEST_P(BadImports, AreReportedAtTheEntryAndLeaveTheSceneAlone) {
    TestWorld w;
    // Loaded first so there is a running scene that a failed load could damage.
    ASSERT_EQ(w.load(R"({"version":1,"objects":[{"id":"keep","name":"Keep"}]})"), "");
    std::string scene = std::string(R"({"version": 1, "objects": [)") + GetParam().entry + "]}";
    EXPECT_EQ(w.load(scene, "broken.json"), GetParam().message);
    // "Keep" is still found after the error, so the running scene is not torn down for a file that
    // turns out to be bad.
    EXPECT_NE(platform::findByName("Keep"), nullptr);
}

// The pointer shows which stage found the fault. Trouble with the template file itself is reported
// at the entry's "import" followed by the template's own path and pointer, as for
// templates/old.json and its /version. Once the object is merged in, faults are reported at its
// place in the scene: a mass of "heavy" gives /objects/0/components/0/fields/mass, with no
// template named. In "twice" the second crate sits at index 1, hence /objects/1/id.
INSTANTIATE_TEST_SUITE_P(
    SceneImport, BadImports,
    ::testing::Values(
        BadImport{"missing", R"({"import": "templates/none.json"})",
                  "broken.json: /objects/0/import: templates/none.json: /: a readable file"},
        BadImport{"leaves_assets", R"({"import": "templates/../../etc/passwd"})",
                  "broken.json: /objects/0/import: template paths stay inside the assets folder"},
        BadImport{"absolute", R"({"import": "/etc/passwd"})",
                  "broken.json: /objects/0/import: template paths stay inside the assets folder"},
        BadImport{"not_a_path", R"({"import": 3})",
                  "broken.json: /objects/0/import: expected a template path relative to the assets "
                  "folder"},
        BadImport{"extra_key", R"({"import": "templates/crate.json", "name": "x"})",
                  "broken.json: /objects/0/name: unexpected key in an import"},
        BadImport{"old_version", R"({"import": "templates/old.json"})",
                  "broken.json: /objects/0/import: templates/old.json: /version: version 1 or "
                  "older (a newer format than this build reads)"},
        BadImport{"no_object", R"({"import": "templates/list.json"})",
                  "broken.json: /objects/0/import: templates/list.json: /objects: unexpected key"},
        BadImport{
            "set_nobody",
            R"({"import": "templates/crate.json", "set": {"Camera.fieldOfView": 40}})",
            "broken.json: /objects/0/set/Camera.fieldOfView: no Camera in templates/crate.json"},
        BadImport{"set_no_dot", R"({"import": "templates/crate.json", "set": {"mass": 1}})",
                  "broken.json: /objects/0/set/mass: expected Type.field"},
        // The stored object is checked like any other: a wrong field value names its place.
        BadImport{"bad_stored_value",
                  R"({"import": "templates/crate.json", "set": {"RigidBody.mass": "heavy"}})",
                  "broken.json: /objects/0/components/0/fields/mass: expected a number"},
        // "set" into a component whose fields are not an object leaves them for the checker.
        BadImport{"set_into_odd_fields",
                  R"({"import": "templates/odd_fields.json", "set": {"RigidBody.mass": 2}})",
                  "broken.json: /objects/0/components/0/fields: expected an object"},
        // Imported ids share the scene's: a second copy of a template with ids collides.
        BadImport{"twice",
                  R"({"import": "templates/crate.json"}, {"import": "templates/crate.json"})",
                  "broken.json: /objects/1/id: duplicate id \"crate\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every path scene data names stays inside the assets folder once links are followed: a link
// placed inside the folder that points out of it is refused like a ".." step, for imports,
// asset fields and build-list entries alike.
class PathsOutOfTheAssets : public SceneImport {
  protected:
    // The base runs first because the links below are placed in root_ and its templates folder,
    // which it creates.
    void SetUp() override {
        SceneImport::SetUp();
        char dir[] = "/tmp/sidelane-outside-XXXXXX";
        outside_ = mkdtemp(dir);
        // A well-formed template, so the place it lies in is the one reason to refuse it; its name
        // makes it easy to spot if it gets through.
        std::ofstream(outside_ + "/crate.json")
            << R"({"version": 1, "object": {"name": "Smuggled"}})";
        std::ofstream(outside_ + "/scene.json") << R"({"version": 1, "objects": []})";
        std::filesystem::create_directories(root_ + "/scenes");
        // Three links lead out: a folder, a scene file and a template file, so both a linked step
        // in the middle of a path and a linked last step are covered.
        std::filesystem::create_directory_symlink(outside_, root_ + "/templates/out");
        std::filesystem::create_symlink(outside_ + "/scene.json", root_ + "/scenes/out.json");
        std::filesystem::create_symlink(outside_ + "/crate.json", root_ + "/templates/link.json");
        // A link that stays inside is fine.
        std::filesystem::create_symlink(root_ + "/templates/crate.json",
                                        root_ + "/templates/alias.json");
    }
    // remove_all deletes symbolic links without following them, so clearing the assets folder
    // afterwards does not reach through links whose targets are already gone. The base call also
    // puts the old root back.
    void TearDown() override {
        std::filesystem::remove_all(outside_);
        SceneImport::TearDown();
    }
    std::string outside_;
};

// Runs the import and asset-field cases through scene loads, then feeds build lists to the scene
// manager directly.
TEST_F(PathsOutOfTheAssets, AreRefusedAfterLinksAreFollowed) {
    TestWorld w;
    struct Case {
        const char* name;
        const char* entry;
        const char* message;  // empty: loads
    };
    // The case that must load brings its own anchor, because alias.json leads to the crate and its
    // joint. The expected texts for asset fields leave out the file and pointer in front.
    const Case cases[] = {
        {"import through a linked folder", R"({"import": "templates/out/crate.json"})",
         "broken.json: /objects/0/import: template paths stay inside the assets folder"},
        {"import of a linked file", R"({"import": "templates/link.json"})",
         "broken.json: /objects/0/import: template paths stay inside the assets folder"},
        {"import of a link inside",
         R"({"id": "anchor", "name": "Anchor", "components": [{"type": "RigidBody"}]},
            {"import": "templates/alias.json"})",
         ""},
        {"asset field through a link",
         R"({"name": "A", "components": [{"type": "Animator", "fields": {"controller": "templates/out/crate.json"}}]})",
         "templates/out/crate.json: asset paths may not leave the assets folder"},
        {"asset field climbing out",
         R"({"name": "A", "components": [{"type": "Animator", "fields": {"controller": "templates/../../x.json"}}]})",
         "templates/../../x.json: asset paths may not leave the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string e =
            w.load(std::string(R"({"version": 1, "objects": [)") + c.entry + "]}", "broken.json");
        // An empty message marks a case that must load; the others are matched as part of the
        // error, since some give just its tail.
        if (*c.message == 0)
            EXPECT_EQ(e, "");
        else
            EXPECT_NE(e.find(c.message), std::string::npos) << e;
        // Looks for the outside template's object in the scene, so a refusal that still let the
        // content in would fail here.
        EXPECT_EQ(platform::findByName("Smuggled"), nullptr);
    }
    // Build-list entries: a ".." step and a link out are refused when the list is read.
    for (const char* entry : {"../../etc/passwd", "out.json", "../templates/crate.json"}) {
        SCOPED_TRACE(entry);
        // Opening the file again truncates it, so each pass reads a list with just its own entry
        // in second place.
        std::ofstream(root_ + "/scenes/build.json")
            << R"({"version": 1, "scenes": ["ok.json", ")" << entry << R"("]})";
        // "ok.json" is not created, and the error still points at index 1, the entry under test.
        // Names count from the scenes folder, so "../templates/crate.json" would end up back
        // inside the assets, yet its ".." step gets it refused.
        const std::string e = w.world().scenes().loadBuildList(root_ + "/scenes/build.json");
        EXPECT_NE(e.find("/scenes/1: scene files stay inside the assets folder"), std::string::npos)
            << e;
    }
}

}  // namespace
