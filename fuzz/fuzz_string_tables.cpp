// The string table loader must reject any input with a message, never crash. The first byte
// picks the file kind: a locale list or a table (loaded against a fixed locale list).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/localization/StringTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    runtime::localization::StringTables t;
    if (data[0] & 1) {
        (void)t.loadLocales(text, "locales.json");
    } else {
        (void)t.loadLocales(
            R"({"version":1,"locales":[{"code":"en","name":"English"},{"code":"my-MM","name":"Myanmar"}]})",
            "locales.json");
        if (t.loadTable(text, "table.json").empty()) (void)t.get("Game_Text", "tuto_jump", 1);
    }
    return 0;
}
