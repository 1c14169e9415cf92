/*
 * Runs the game binary as a child process and gathers its exit status, output, peak memory and
 * optional JSON dump into one result. Output travels through temporary files, which are read back
 * once the child has ended and then removed. The two lookup functions return references into the
 * JSON they are given, so that JSON must outlive what they return.
 */
#include "support/Run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
std::string tempPath(const char* stem) {
    char buf[] = "/tmp/sidelane-XXXXXX";
    int fd = mkstemp(buf);
    if (fd >= 0) close(fd);
    return std::string(buf) + "-" + stem;
}
}  // namespace

std::string testFile(const std::string& relative) {
    return std::string(SIDELANE_TESTS_DIR) + "/" + relative;
}

RunResult runGame(const std::vector<std::string>& args, bool withDump) {
    RunResult r;
    std::string outPath = tempPath("out"), errPath = tempPath("err"),
                dumpPath = tempPath("dump.json");
    std::vector<std::string> all = {SIDELANE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    if (withDump) {
        all.push_back("--dump");
        all.push_back(dumpPath);
    }
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen(outPath.c_str(), "w", stdout);
        std::freopen(errPath.c_str(), "w", stderr);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running exit handlers or
        // flushing stdio buffers it inherited from the test process.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.maxRssKb = usage.ru_maxrss;
    // Death by signal maps to 128 plus the signal number, so signal 11 gives 139.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    if (withDump) {
        std::string d = slurp(dumpPath);
        // With exceptions off, malformed text yields a discarded value instead of a throw; a
        // missing or empty file leaves dump null.
        if (!d.empty()) r.dump = nlohmann::json::parse(d, nullptr, false);
    }
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    std::remove(dumpPath.c_str());
    return r;
}

const nlohmann::json& dumpObject(const nlohmann::json& dump, const std::string& path) {
    // Static, so the returned reference stays valid. Being null, it can go straight into
    // dumpComponent, which then finds no components and returns null too.
    static const nlohmann::json none;
    if (!dump.contains("objects")) return none;
    for (const auto& o : dump["objects"])
        if (o.value("path", "") == path) return o;
    return none;
}

const nlohmann::json& dumpComponent(const nlohmann::json& object, const std::string& type) {
    static const nlohmann::json none;
    if (!object.contains("components")) return none;
    for (const auto& c : object["components"])
        if (c.value("type", "") == type) return c;
    return none;
}

}  // namespace testing_support
