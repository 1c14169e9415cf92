// Running the sidelane binary from an end-to-end test.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int status = -1;
    std::string out;      // standard output
    std::string err;      // standard error
    nlohmann::json dump;  // parsed --dump, when the run wrote one
    long maxRssKb = 0;    // the run's peak resident size, in KiB
};

// Runs the game binary with these arguments (plus --dump to a temporary file when
// `withDump`), waits for it and collects its output.
RunResult runGame(const std::vector<std::string>& args, bool withDump = true);

// A file under tests/ (e.g. "e2e/scenes/counter.json").
std::string testFile(const std::string& relative);

// Finds an object of the dump by path; null json when absent.
const nlohmann::json& dumpObject(const nlohmann::json& dump, const std::string& path);
const nlohmann::json& dumpComponent(const nlohmann::json& object, const std::string& type);

}  // namespace testing_support
