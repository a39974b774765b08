// The music content reader: the input is MUSIC\script1.spt (the first byte
// selects whether the script header is put in front of the rest, so that
// the fuzzer reaches the routine lines at once). Every routine name found in
// the input is then called, as the game's cues would, without a sound device.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/dmusic.h"

namespace dm = plat::dm;

namespace {
constexpr const char* kHeader = "vantrello music script 1\n";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {std::string("\x01") + "StopMusic = stop\nMusicTitleTrack = play title.wav loop\n",
                 std::string("\x00", 1) + kHeader + "A = play a.wav ; stop ; play b.wav loop\n# note\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) text = kHeader + text;
    fuzz::put("MUSIC\\script1.spt", text);
    fuzz::attempt([&] {
        dm::Loader* loader = dm::create_loader();
        dm::Performance* performance = dm::create_performance();
        performance->init_audio(nullptr, 1, 128);
        loader->set_search_directory("MUSIC\\");
        dm::Object* object = nullptr;
        if (loader->load_object_from_file(dm::Loader::Kind::script, "script1.spt", &object) == S_OK) {
            dm::Script* script = static_cast<dm::Script*>(object);
            script->init(performance);
            size_t at = 0;
            while (at < text.size()) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                const std::string line = text.substr(at, end - at);
                script->call_routine(line.substr(0, line.find('=')).c_str());
                script->call_routine(line.c_str());
                at = end + 1;
            }
            script->release();
        }
        dm::clear_log();
        performance->release();
        loader->release();
    });
    return 0;
}
