// The scene loader's compact reader against the JSON library: for any text, both take it or
// both refuse it; when they take it they hold the same tree, and when they refuse it the
// error is the library's. Any difference aborts. (toJson() compares values, so a number's
// kind is checked by the unit tests, not here.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/core/JsonArena.h"
#include "runtime/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    runtime::Json tree;
    bool taken = true;
    try {
        tree = runtime::Json::parse(text);
    } catch (const runtime::Json::exception&) {
        taken = false;
    }
    runtime::JsonArena arena;
    const std::uint32_t fast = arena.parseFast(text);
    // The fast reader takes nothing the library refuses, and reads what it takes the same.
    if (fast != runtime::JsonArena::kNone && (!taken || arena.view(fast).toJson() != tree))
        std::abort();
    // With the library behind it, the reader takes exactly what the library takes.
    runtime::JsonArena full;
    std::string error;
    const std::uint32_t root = full.parse(text, "f.json", error);
    if ((root != runtime::JsonArena::kNone) != taken) std::abort();
    if (taken && full.view(root).toJson() != tree) std::abort();
    if (!taken) {
        runtime::JsonFile r("f.json");
        runtime::Json ignored;
        r.parse(text, ignored);
        if (error != r.error()) std::abort();
    }
    return 0;
}
