// Opens fuzzed bytes as a preferences file. Whatever the bytes, opening must not crash, and a
// file the store accepts must stay usable: a key saved into it reads back after reopening.
//
// The first byte picks the input's meaning: even = the whole file, as is; odd = patches to a
// valid store (three bytes each: offset high, offset low, new byte), which reaches the schema
// and row checks that random bytes seldom get past.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/log/Logger.h"
#include "runtime/prefs/PrefsStore.h"

namespace fs = std::filesystem;
using runtime::PrefsStore;

namespace {

[[noreturn]] void fatal(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_prefs: %s %s\n", what, detail.c_str());
    std::abort();
}

// A folder of our own, removed when the fuzzer exits (it ends a timed run through exit()).
struct Scratch {
    std::string path;
    Scratch() {
        // tmpfs when there is one: every accepted input costs a synced save.
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = (base / "fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(path.data())) std::abort();
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& scratchDir() {
    static const Scratch scratch;
    return scratch.path;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void clear(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

const std::string& validStore(const std::string& dir) {
    static const std::string bytes = [&] {
        const std::string path = dir + "/template.sqlite3";
        {
            PrefsStore s;
            if (!s.open(path).ok()) std::abort();
            s.setFloat("playerX", 12.5f);
            s.setInt("checkpointIndex", 3);
            s.setString("SelectedLanguage", "Myanmar");
            for (int i = 0; i < 20; ++i) s.setInt("k" + std::to_string(i), i);
            if (!s.save().ok()) std::abort();
        }
        std::string b = readAll(path);
        clear(dir);
        return b;
    }();
    return bytes;
}

}  // namespace

// Rejected files log an error each; the fuzzer has no use for the kept lines.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime::Logger::setCapacity(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = scratchDir();
    const std::string path = dir + "/prefs.sqlite3";

    std::string file;
    if (size > 0 && (data[0] & 1)) {
        file = validStore(dir);
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t offset = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % file.size();
            file[offset] = static_cast<char>(data[i + 2]);
        }
    } else {
        file.assign(reinterpret_cast<const char*>(data), size);
    }
    writeAll(path, file);

    {
        PrefsStore s;
        const runtime::PrefsStatus st = s.open(path);
        volatile float x = s.getFloat("playerX");
        volatile int c = s.getInt("checkpointIndex");
        volatile std::size_t n = s.getString("SelectedLanguage", "English").size();
        volatile bool h = s.hasKey("weapon");
        std::size_t count = 0;
        s.forEach([&](std::string_view, const runtime::PrefsValue&) { ++count; });
        if (count != s.size()) fatal("forEach and size disagree");
        (void)x, (void)c, (void)n, (void)h;

        if (st.ok() && s.onDisk()) {
            s.setInt("fuzz", 7);
            s.deleteKey("k1");
            if (const auto saved = s.save(); !saved.ok())
                fatal("save into an accepted file failed:", saved.message);
            PrefsStore again;
            if (const auto re = again.open(path); re.code != runtime::PrefsStatus::Code::Ok)
                fatal("an accepted file was rejected after a save:", re.message);
            if (again.getInt("fuzz") != 7 || again.hasKey("k1"))
                fatal("the saved changes did not read back");
        }
    }
    clear(dir);
    return 0;
}
