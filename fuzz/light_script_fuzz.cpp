// The light system's readers: a light file (.lgt) with its scattering file
// (.sca), and a map's day record (.DAY). The first input byte is a selector:
// bits 0-1 pick which of the three texts the rest of the input replaces
// (0 the light file, 1 the scattering file, 2 or 3 the day record); bit 2
// reads the light file as a special file (every field of every light). The
// other two texts are the well-formed sample ones. Whatever the texts hold,
// the readers stay inside their tables and the day entries name a set or none.
#include <string>

#include "engine/base/text_file.h"
#include "engine/fx/light_sys.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/light_writer.h"

namespace {

std::vector<datagen::LightSetText> sample_sets() {
    datagen::LightSetText day{"Day", {{true, 0, {110, 110, 110, 255}, 0, 0}, {true, 1, {255, 240, 230, 255}, 30, 50}}};
    datagen::LightSetText night{"Night", {{true, 0, {40, 45, 70, 255}, 0, 0}, {false, 1, {60, 70, 110, 255}, 210, 40}}};
    night.sun_angle = 180;
    return {day, night};
}

std::string light_text() { return datagen::light_file(sample_sets(), false); }
std::string scatter_text() { return datagen::scatter_file(sample_sets()); }
std::string day_text() { return datagen::day_record("sky01.smo", {{"Day", 420, 120}, {"night", 1200, 90}}); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {std::string(1, '\0') + light_text(), std::string(1, '\1') + scatter_text(),
                 std::string(1, '\2') + day_text(), std::string(1, '\4') + datagen::light_file(sample_sets(), true)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in{data, size};
    const u8 selector = in.take();
    const std::string input(reinterpret_cast<const char*>(in.data), in.size);
    const i32 which = selector & 3;
    const std::string lgt = which == 0 ? input : light_text();
    const std::string sca = which == 1 ? input : scatter_text();
    const std::string day = which >= 2 ? input : day_text();
    fuzz::attempt([&] {
        FileTxt lgt_file, sca_file, day_file;
        lgt_file.open_mem(lgt.data(), i32(lgt.size()));
        sca_file.open_mem(sca.data(), i32(sca.size()));
        day_file.open_mem(day.data(), i32(day.size()));
        LightSet* sets = nullptr;
        i16 lights = 0;
        const i32 count = LightSys::read_sets(lgt_file, sca_file, (selector & 4) != 0, &sets, &lights);
        if (lights < 0 || lights > LightSet::kMaxLights) __builtin_trap();
        for (i32 i = 0; i < count; ++i)
            if (sets[i].light_count != lights) __builtin_trap();
        LightSys::free_sets(sets);
        LightSys system;
        system.read_day_text(day_file);
        for (i32 i = 0; i < system.day_entry_count(); ++i)
            if (system.day_entry(i).set != 0) __builtin_trap();  // no common sets are loaded
    });
    return 0;
}
