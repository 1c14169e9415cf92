// The checked-in list of registered component types, their fields and their operations.
// Scene files and the state dump name all of these, so adding, removing or renaming one is
// done on purpose, with the list (registered_types.txt next to this file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "runtime/driver/Dump.h"
#include "support/Run.h"
#include "support/TestWorld.h"

using platform::ArgKind;
using platform::FieldInfo;
using platform::FieldKind;
using testing_support::TestWorld;

namespace {

// Type name -> its member lines ("field <name> <kind>", "op <name> [<argument>]").
using TypeList = std::map<std::string, std::vector<std::string>>;

// These words are part of the checked-in list, so changing one makes every listed field of that
// kind differ. The switch has no default, which lets a compiler warn about a kind without a case;
// a value outside the enum falls through to "?".
const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return "Bool";
        case FieldKind::Int:
            return "Int";
        case FieldKind::Float:
            return "Float";
        case FieldKind::String:
            return "String";
        case FieldKind::Vec2:
            return "Vec2";
        case FieldKind::Vec3:
            return "Vec3";
        case FieldKind::Quat:
            return "Quat";
        case FieldKind::LayerMask:
            return "LayerMask";
        case FieldKind::ObjectRef:
            return "ObjectRef";
        case FieldKind::ComponentRef:
            return "ComponentRef";
        case FieldKind::Asset:
            return "Asset";
        case FieldKind::Record:
            return "Record";
        case FieldKind::List:
            return "List";
    }
    return "?";
}

// Builds the kind text from the outside in, adding what the bare kind leaves open. A list recurses
// into its element: a List whose element is a ComponentRef with refType "Door" becomes "List of
// ComponentRef Door". Changing a target type therefore shows up as a changed line, even though the
// kind is the same.
std::string describeKind(const FieldInfo& f) {
    std::string s = kindName(f.kind);
    if (f.kind == FieldKind::ComponentRef && !f.refType.empty()) s += " " + f.refType;
    if (f.kind == FieldKind::Asset) s += " " + f.assetType;
    if (f.kind == FieldKind::Record && f.record) s += " " + f.record->name;
    if (f.kind == FieldKind::List && f.element) s += " of " + describeKind(*f.element);
    return s;
}

// The leading space belongs to the result, so an operation without an argument adds nothing: "op
// stop" against "op resize Float".
const char* argName(ArgKind a) {
    switch (a) {
        case ArgKind::None:
            return "";
        case ArgKind::Bool:
            return " Bool";
        case ArgKind::Int:
            return " Int";
        case ArgKind::Float:
            return " Float";
        case ArgKind::String:
            return " String";
    }
    return " ?";
}

// Puts the registry into the same form that readList gives, so the two maps can be compared as
// text.
TypeList registered() {
    TypeList out;
    for (const platform::TypeInfo* t : platform::allTypes()) {
        // Indexing creates the entry at once, so a type with no fields and no operations still
        // counts as registered.
        auto& lines = out[t->name];
        for (const auto& f : t->fields) lines.push_back("field " + f.name + " " + describeKind(f));
        for (const auto& o : t->ops) lines.push_back(std::string("op ") + o.name + argName(o.arg));
    }
    return out;
}

std::string listPath() {
    return testing_support::testFile("runtime/registry/registered_types.txt");
}

// Type lines start in the first column, member lines are indented; '#' starts a comment.
TypeList readList(const std::string& path) {
    // A file that cannot be opened yields no lines and so an empty map, which the tests check for
    // before they compare anything.
    std::ifstream in(path);
    TypeList out;
    std::string line, type;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // An unindented line opens a type, and the indented lines after it belong to that type
        // until the next one. Indentation has to be spaces, since a tab in the first column would
        // be read as the start of a type name.
        if (line[0] != ' ') {
            type = line;
            out[type];
        } else {
            // Without the indentation the line is equal, character for character, to the one
            // registered() builds.
            line.erase(0, line.find_first_not_of(' '));
            out[type].push_back(line);
        }
    }
    return out;
}

// Writes what readList can read back: the header lines start with '#', types stand in the first
// column and members are indented by four spaces. Types come out sorted by name because the map
// is, while the members keep their registration order.
std::string writeList(const TypeList& list) {
    std::ostringstream s;
    s << "# Every registered component type by name, with its fields and operations in\n"
         "# registration order. Scene files and the state dump use these names: the registry\n"
         "# test names any difference; after a change made on purpose, update the list with it.\n";
    for (const auto& [type, lines] : list) {
        s << type << "\n";
        for (const auto& l : lines) s << "    " << l << "\n";
    }
    return s.str();
}

// Keeps the order of the first list and compares whole lines by presence alone, so the same
// members in another order give no difference.
std::vector<std::string> missingFrom(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
    std::vector<std::string> out;
    for (const auto& x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) out.push_back(x);
    return out;
}

// What differs between the list and the registry, one line per difference.
std::vector<std::string> differences(const TypeList& listed, const TypeList& actual) {
    std::vector<std::string> out;
    // New types come first, ahead of the differences found while walking the listed types by name.
    for (const auto& [type, lines] : actual)
        if (!listed.count(type)) out.push_back(type + " is registered but not in the list");
    for (const auto& [type, lines] : listed) {
        auto it = actual.find(type);
        if (it == actual.end()) {
            out.push_back(type + " is in the list but not registered");
            // With no registered type to compare against, one line about the type stands for all
            // its members.
            continue;
        }
        // A member whose kind changed has no equal line on the other side, so it is reported
        // twice: here with its registered form and below with its listed one.
        for (const auto& l : missingFrom(it->second, lines))
            out.push_back(type + ": registered " + l + ", not in the list");
        for (const auto& l : missingFrom(lines, it->second))
            out.push_back(type + ": listed " + l + ", not registered");
    }
    return out;
}

TEST(RegisteredTypes, MatchTheCheckedInList) {
    const TypeList listed = readList(listPath());
    ASSERT_FALSE(listed.empty()) << "cannot read " << listPath();
    const TypeList actual = registered();
    const auto diff = differences(listed, actual);
    if (!diff.empty()) {
        // Beside the list, so that checkouts side by side do not write over each other's.
        const std::filesystem::path out = listPath() + ".new";
        // The temporary stream is closed at the end of this statement, so the file is complete by
        // the time the failure message points to it.
        std::ofstream(out) << writeList(actual);
        std::string msg;
        for (const auto& d : diff) msg += "  " + d + "\n";
        ADD_FAILURE() << "the registry and " << listPath() << " differ:\n"
                      << msg << "the registry as a list: " << out.string();
    }
}

// Uses two small handmade lists, so the wording and order of the report are checked apart from
// what is registered. "op stop" is on both sides and must not appear in the result.
TEST(RegisteredTypes, DiffNamesEachAddedRemovedAndChangedEntry) {
    const TypeList listed = {{"Box", {"field size Vec3", "op stop"}}, {"Gone", {}}};
    const TypeList actual = {{"Box", {"field size Float", "op stop"}}, {"New", {}}};
    EXPECT_EQ(differences(listed, actual),
              (std::vector<std::string>{"New is registered but not in the list",
                                        "Box: registered field size Float, not in the list",
                                        "Box: listed field size Vec3, not registered",
                                        "Gone is in the list but not registered"}));
}

// Takes the names out of the field lines and passes over the operations. In "field size Vec3" the
// name starts at 6 and the next space is at 10, so substr(6, 4) gives "size".
std::vector<std::string> fieldNames(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("field ", 0) == 0) out.push_back(l.substr(6, l.find(' ', 6) - 6));
    return out;
}

// Every listed type can be put on an object by a scene file, and the dump shows it with
// each of its listed fields.
TEST(RegisteredTypes, EachLoadsFromASceneAndDumpsItsFields) {
    const TypeList listed = readList(listPath());
    ASSERT_FALSE(listed.empty()) << "cannot read " << listPath();
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& [type, lines] : listed) {
        // Every object has its transform already.
        if (type == "Transform") continue;
        // The type name doubles as the object's id, which keeps the ids unique. The component
        // gives no fields, so the scene loads with each field at its default.
        objects.push_back({{"id", type},
                           {"name", "with " + type},
                           {"components", nlohmann::json::array({{{"type", type}}})}});
    }
    const nlohmann::json scene = {{"version", 1}, {"name", "every type"}, {"objects", objects}};
    TestWorld w;
    ASSERT_EQ(w.load(scene.dump()), "");
    const nlohmann::json dump = runtime::dumpState(w.world());
    for (const auto& [type, lines] : listed) {
        if (type == "Transform") continue;
        // Puts the type name into any failure below, since the assertions are the same for each
        // turn of the loop.
        SCOPED_TRACE(type);
        const auto& object = testing_support::dumpObject(dump, "with " + type);
        ASSERT_FALSE(object.is_null());
        const auto& component = testing_support::dumpComponent(object, type);
        ASSERT_FALSE(component.is_null());
        std::set<std::string> dumped;
        for (const auto& [name, value] : component["fields"].items()) dumped.insert(name);
        const auto names = fieldNames(lines);
        // Equal sets check both directions: a listed field the dump leaves out fails, and so does
        // a dumped field that is not listed. Order is ignored here, as sets are sorted.
        EXPECT_EQ(dumped, std::set<std::string>(names.begin(), names.end()));
    }
}

}  // namespace
