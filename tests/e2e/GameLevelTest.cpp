// The first level of the game scene played headless on a real store file: checkpoints save
// and a later launch continues there with the volumes; a death comes back at the respawn
// point; a store that cannot be written, or one left by an older build, never stops play.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "SandboxSupport.h"
#include "runtime/prefs/PrefsStore.h"

namespace {

using namespace sandbox;
namespace fs = std::filesystem;

const std::vector<std::string> kKeyboard = {"--set", "MobileInputAdapter.autoDetectMobile=false",
                                            "--set", "MobileInputAdapter.useMobileInput=false"};

struct StoreFile {
    std::string path;
    StoreFile() {
        char dir[] = "/tmp/sidelane-level-XXXXXX";
        path = std::string(mkdtemp(dir)) + "/prefs.sqlite3";
    }
    ~StoreFile() { fs::remove_all(fs::path(path).parent_path()); }
};

// Writes floats and ints to a store file as an earlier run would have.
void seed(const std::string& path, const std::map<std::string, float>& floats,
          const std::map<std::string, int>& ints = {}) {
    runtime::PrefsStore s;
    ASSERT_EQ(s.open(path).code, runtime::PrefsStatus::Code::Ok);
    for (const auto& [k, v] : floats) s.setFloat(k, v);
    for (const auto& [k, v] : ints) s.setInt(k, v);
    ASSERT_EQ(s.save().code, runtime::PrefsStatus::Code::Ok);
}

RunResult playLevel(const std::string& store, const std::string& script, int frames,
                    std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "--headless",           "--scene", "game.json", "--frames",
        std::to_string(frames), "--prefs", store,       "--debug-logs"};
    args.insert(args.end(), kKeyboard.begin(), kKeyboard.end());
    if (!script.empty()) {
        args.push_back("--input");
        args.push_back(testing_support::testFile("e2e/level/" + script));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::runGame(args);
}

float sliderValue(const RunResult& r, const std::string& name) {
    return fields(r, "HUD/PauseScreen/" + name, "Slider").value("value", NAN);
}

TEST(GameLevel, ContinueStartsAtTheLastCheckpointWithTheSlidersItKept) {
    StoreFile store;
    // Volumes a player chose earlier; no game started yet.
    seed(store.path, {{"mainVol", 12}, {"sfxVol", 27}});

    // A new game opens on the first chapter's title card: the walk starts when it goes.
    auto first = playLevel(store.path, "walk_two_checkpoints.json", 760);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NEAR(z(first), 25.8f, 1.0f) << "walked past checkpoint 2, stopped before 3";
    for (const char* line :
         {"INFO Saved Game at checkpoint 1", "INFO CheckpointManager: Registered checkpoint 1 at (",
          "INFO Saved Game at checkpoint 2",
          "INFO CheckpointManager: Registered checkpoint 2 at ("})
        EXPECT_GE(logCount(first, line), 1) << line;
    EXPECT_EQ(logCount(first, "checkpoint 3"), 0);
    EXPECT_EQ(fields(first, "SaveSystem", "saveAndLoad")["currentCheckpointIndex"], 2);

    runtime::PrefsStore saved;
    ASSERT_EQ(saved.open(store.path).code, runtime::PrefsStatus::Code::Ok);
    EXPECT_EQ(saved.getInt("checkpointIndex"), 2);
    EXPECT_EQ(saved.getInt("alreadyPlayed"), 1);
    EXPECT_NEAR(saved.getFloat("playerZ"), 21.5f, 0.3f) << "where checkpoint 2 was entered";
    EXPECT_FLOAT_EQ(saved.getFloat("mainVol"), 12);
    EXPECT_FLOAT_EQ(saved.getFloat("sfxVol"), 27);
    const float savedZ = saved.getFloat("playerZ");
    saved.close();

    auto second = playLevel(store.path, "", 5);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(logCount(second, "INFO Loaded Game"), 1);
    EXPECT_EQ(logCount(second, "INFO loadSoundStates: mainVol = 12, sfxVol = 27"), 1);
    EXPECT_NEAR(z(second), savedZ, 0.01f);
    EXPECT_FLOAT_EQ(sliderValue(second, "MainVolume"), 12);
    EXPECT_FLOAT_EQ(sliderValue(second, "SfxVolume"), 27);
    EXPECT_EQ(fields(second, "SaveSystem", "saveAndLoad")["currentCheckpointIndex"], 2);
}

TEST(GameLevel, FirstPlayStartsAtTheLevelsStartWithFirstRunVolumes) {
    StoreFile store;
    auto r = playLevel(store.path, "", 5);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(z(r), 0.0f, 0.01f);
    EXPECT_EQ(logCount(r, "Loaded Game"), 0);
    EXPECT_FLOAT_EQ(sliderValue(r, "MainVolume"), 35);
    EXPECT_FLOAT_EQ(sliderValue(r, "SfxVolume"), 45);
}

TEST(GameLevel, ADeathComesBackAtTheRespawnPointOncePerDeath) {
    StoreFile store;
    // Continued at checkpoint 2, then killed where it stands.
    seed(store.path, {{"playerX", 0}, {"playerY", -0.1f}, {"playerZ", 21.5f}},
         {{"alreadyPlayed", 1}, {"checkpointIndex", 2}});
    auto r = playLevel(store.path, "die_and_respawn.json", 300, {"--set", "Life.dead=true"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(z(r), 2.0f, 0.05f) << "at RespawnPoint1, not where it died";
    EXPECT_NEAR(yaw(r), 0.0f, 0.5f);
    EXPECT_EQ(life(r)["dead"], false);
    EXPECT_TRUE(enabled(r, "Player", "PlayerInput"));
    EXPECT_TRUE(enabled(r, "Player", "CharacterMover"));
    EXPECT_EQ(fields(r, "Respawn", "Respawn")["isRespawning"], false) << "guard open after 3.5 s";
    // The second call, a second after the first, is inside the guard.
    EXPECT_EQ(logCount(r, "INFO respawn called"), 1);
    EXPECT_EQ(logCount(r, "INFO Respawning from checkpoint"), 1);
    EXPECT_EQ(logCount(r, "INFO Respawn already in progress, ignoring duplicate call"), 1);
    EXPECT_EQ(logCount(r, "INFO Respawn flag reset - ready for next respawn"), 1);
}

// Runs the game with its files limited to `fileLimit` bytes (as a full disk refuses to grow
// them); standard output and error are pipes, which the limit does not reach.
RunResult runWithFileLimit(const std::vector<std::string>& args, rlim_t fileLimit) {
    int out[2], err[2];
    RunResult r;
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &lim);
        dup2(out[1], 1), dup2(err[1], 2);
        close(out[0]), close(err[0]), close(out[1]), close(err[1]);
        std::vector<std::string> all = {SIDELANE_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]), close(err[1]);
    // Both pipes are read together so neither fills up while the other is read.
    char buf[4096];
    for (bool outOpen = true, errOpen = true; outOpen || errOpen;) {
        fd_set set;
        FD_ZERO(&set);
        if (outOpen) FD_SET(out[0], &set);
        if (errOpen) FD_SET(err[0], &set);
        if (select(std::max(out[0], err[0]) + 1, &set, nullptr, nullptr, nullptr) < 0) break;
        for (auto [fd, open, text] :
             {std::tuple{out[0], &outOpen, &r.out}, std::tuple{err[0], &errOpen, &r.err}}) {
            if (!*open || !FD_ISSET(fd, &set)) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                *open = false;
            else
                text->append(buf, static_cast<std::size_t>(n));
        }
    }
    close(out[0]), close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.dump = nlohmann::json::parse(r.out, nullptr, false);
    return r;
}

TEST(GameLevel, AFullDiskIsReportedAndPlayGoesOnWithTheOldSaveIntact) {
    StoreFile store;
    seed(store.path, {{"playerX", 0}, {"playerY", -0.1f}, {"playerZ", 3}, {"mainVol", 20}},
         {{"alreadyPlayed", 1}, {"checkpointIndex", 0}});
    std::vector<std::string> args = {
        "--headless", "--scene",
        "game.json",  "--frames",
        "240",        "--prefs",
        store.path,   "--debug-logs",
        "--input",    testing_support::testFile("e2e/level/walk_to_first_checkpoint.json"),
        "--dump",     "-"};
    args.insert(args.end(), kKeyboard.begin(), kKeyboard.end());
    auto r = runWithFileLimit(args, 512);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(logCount(r, "INFO Saved Game at checkpoint 1"), 1);
    EXPECT_GE(logCount(r, "ERROR preferences: save to '" + store.path + "' failed"), 1)
        << "the failed flush is in the log";
    // Play went on past the checkpoint with the save in memory.
    EXPECT_GT(z(r), 12.0f);
    ASSERT_TRUE(r.dump.contains("prefs"));
    EXPECT_EQ(r.dump["prefs"]["checkpointIndex"]["value"], 1);
    // On disk the last good save is whole.
    runtime::PrefsStore after;
    ASSERT_EQ(after.open(store.path).code, runtime::PrefsStatus::Code::Ok);
    EXPECT_FLOAT_EQ(after.getFloat("playerZ"), 3);
    EXPECT_EQ(after.getInt("checkpointIndex"), 0);
    EXPECT_FLOAT_EQ(after.getFloat("mainVol"), 20);
}

TEST(GameLevel, AStoreFromAnOlderBuildWithoutVolumesContinuesAtFirstRunVolumes) {
    StoreFile store;
    // Only the position and the started flag: no checkpoint index, no volumes.
    seed(store.path, {{"playerX", 0}, {"playerY", -0.1f}, {"playerZ", 7}}, {{"alreadyPlayed", 1}});
    auto r = playLevel(store.path, "", 5);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(z(r), 7.0f, 0.01f);
    EXPECT_EQ(fields(r, "SaveSystem", "saveAndLoad")["currentCheckpointIndex"], 0);
    // Not the silence that the missing keys read as.
    EXPECT_FLOAT_EQ(sliderValue(r, "MainVolume"), 35);
    EXPECT_FLOAT_EQ(sliderValue(r, "SfxVolume"), 45);
}

TEST(GameLevel, AnUnreadableStoreIsSetAsideAndANewGameStarts) {
    StoreFile store;
    std::ofstream(store.path) << "not a store at all, just text an old tool left here";
    auto r = playLevel(store.path, "", 5);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(z(r), 0.0f, 0.01f);
    bool setAside = false;
    for (const auto& e : fs::directory_iterator(fs::path(store.path).parent_path()))
        setAside |= e.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0;
    EXPECT_TRUE(setAside);
}

}  // namespace
