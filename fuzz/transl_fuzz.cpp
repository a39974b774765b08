// The translation table RESOURCE\TRANSLAT.RES: lines of "source|translation~",
// built into a sorted table with a first-byte index, then looked up with
// every source it holds and with strings it does not.
#include <string>
#include <vector>

#include "engine/base/literal.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kPath = "RESOURCE\\TRANSLAT.RES";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string table = "Open|Ouvrir~\r\nClose|Fermer~ trailing words\r\nSave|Sichern~\r\n\x82t\xe9|summer~\r\n";
    fuzz::setup(argc, argv, {table, table.substr(0, 20), "no bar~\r\n|~\r\n", std::string("a|b~\r\n\x1a rest", 13)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        Transl table;
        table.load();
        // The sources are copied first: a lookup must not depend on them
        // sitting inside the table's own text.
        std::vector<std::string> sources;
        for (i32 i = 0; i < table.count && i < 256; ++i) sources.emplace_back(table.pairs[i].source);
        for (const std::string& source : sources) table.lookup(source.c_str());
        table.lookup("");
        table.lookup("Open");
        table.lookup("\xff\x80 high bytes");
    });
    return 0;
}
