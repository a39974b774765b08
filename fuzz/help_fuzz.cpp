// The help file: parsed, then every entry looked up by its code and its text
// fetched.
#include <string>

#include "engine/app/help_system.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/help_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\HELP.RES";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string image = datagen::help_image({
        {"MENU", "Main menu", "Choose a game.\nOr leave."},
        {"", "No code", "Shown by number only."},
        {"SHOPA1", "Shop", "Buy and sell."},
    });
    // The second seed goes on after the last entry with lines that stop without a line break, so
    // the parser also meets an unfinished end.
    fuzz::setup(argc, argv, {image, image + "\r\nEXTRA\r\nMore\r\nunfinished"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        HelpSystem help;
        help.parse(kPath);
        // The loop is bounded three ways: by the parsed count, by 700 and by `MAX_ENTRIES`. A null
        // `entries` skips it.
        const i32 count = help.entry_count < 700 ? help.entry_count : 700;
        for (i32 i = 0; help.entries && i < count && i < HelpSystem::MAX_ENTRIES; ++i) {
            const HelpEntry& entry = help.entries[i];
            // An entry without a code is looked up too, with an empty string.
            help.find(entry.code);
            const char* text = help.entry_text(&entry);
            // Even an empty text must be a readable string, as its first character is read without
            // a null check.
            volatile char sink = text[0];
            (void)sink;
        }
        help.find("NOSUCH");
        // Reached only when nothing was refused; after a refusal `attempt` gives the heap back to
        // its mark.
        help.release();
    });
    return 0;
}
