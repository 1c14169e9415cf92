// The definition file itself: every action and binding has an identifier of its own, no
// binding belongs to a group, and there are no control schemes.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

TEST(DefinitionFile, IdentifiersAreUniqueUuidsAndNothingIsGrouped) {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json");
    ASSERT_TRUE(in);
    const nlohmann::json d = nlohmann::json::parse(in);
    EXPECT_EQ(d.value("name", ""), "Player Inputs");
    EXPECT_TRUE(d.value("controlSchemes", nlohmann::json::array()).empty());
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> seen;
    int count = 0;
    auto check = [&](const nlohmann::json& item, const std::string& where) {
        const std::string id = item.value("id", "");
        EXPECT_TRUE(std::regex_match(id, uuid)) << where << ": " << id;
        EXPECT_TRUE(seen.insert(id).second) << where << ": " << id << " used twice";
        ++count;
    };
    ASSERT_EQ(d["maps"].size(), 1u);
    const auto& map = d["maps"][0];
    check(map, "map");
    for (const auto& a : map["actions"]) check(a, "action " + a.value("name", ""));
    for (const auto& b : map["bindings"]) {
        check(b, "binding " + b.value("path", ""));
        EXPECT_EQ(b.value("groups", ""), "") << b.value("path", "");
    }
    EXPECT_EQ(count, 1 + 7 + 17);
}
