// The script archives under RESOURCE\ (ScriptRes): the first input byte picks
// which of the six archives the rest replaces; the others stay small good
// ones. The archives are opened, every index entry of the numbered ones read,
// their texts fetched by number, and named texts looked up in each archive.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/script_res.h"
#include "tools/datagen/res_writer.h"

namespace {

std::string archive(const char* name, const char* text) { return datagen::res_lx_image({{name, text}}); }

std::string path_of(i32 n) { return std::string("RESOURCE\\") + ScriptRes::kFileNames[n]; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string good = archive("INTRO", "SAY Hello\r\nEND\r\n");
    std::vector<std::string> seeds;
    for (i32 n = 0; n < ScriptRes::ARCHIVE_COUNT; ++n) {
        fuzz::put(path_of(n).c_str(), good);
        seeds.push_back(std::string(1, char(n)) + datagen::res_lx_image({{"INTRO", "SAY Hello\r\n"}, {"B", ""}}));
    }
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const i32 which = data[0] % ScriptRes::ARCHIVE_COUNT;
    const std::string saved = fuzz::read(path_of(which).c_str());
    fuzz::put(path_of(which).c_str(), data + 1, size - 1);
    fuzz::attempt([&] {
        struct Close {
            ~Close() { script_res.close(); }
        } close;
        script_res.open();
        for (i32 n = 0; n <= script_res.event_script_count() + 1 && n <= 64; ++n) script_res.event_script_entry(n);
        for (i32 n = 0; n <= script_res.contest_script_count() + 1 && n <= 64; ++n) script_res.contest_script_entry(n);
        i32 size_read = 0;
        for (i32 n = 0; n <= script_res.sequence_script_count() + 1 && n <= 64; ++n) {
            script_res.sequence_script_entry(n);
            script_res.get_sequence_script(n, &size_read);
        }
        for (const char* name : {"INTRO", "intro", "B", ""}) {
            script_res.get_event_script(name);
            script_res.get_contest_script(name, &size_read);
            script_res.get_random_customer_script(name, &size_read);
            script_res.get_firm_ai_script(name, &size_read);
            script_res.get_tile_game_level(name, &size_read);
        }
    });
    fuzz::put(path_of(which).c_str(), saved);
    return 0;
}
