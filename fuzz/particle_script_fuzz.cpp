// The particle script compiler: the input is the text of one PSCRIPT.RES
// record (cut at its first NUL, as the compiler sees it). A refused script
// must end in a message, never in a crash; an accepted one is compiled a
// second time into the same definition, as a reloaded resource would be.
#include <string>

#include "engine/fx/particle_emitter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {"ParticleSystem \"Steam\" 1.00 {\n POSITION = XYZ(0, Random(0, 2), 0)\n SOURCEBLENDING = 5\n"
                 " EventSequence \"xpuffx\" {\n  LIFETIME = Random(1, 2)\n  EMITRATE = 20\n  NUMPARTICLES = 50\n"
                 "  SPAWNDIR = XYZ(Random(-1, 1), 0, 3)\n  COLOROP = COLOR_TEXTURE\n  initial SIZE = 1\n"
                 "  at 0 COLOR = RGBA(255, 255, 255, 200)\n  fade so final COLOR = RGBA(90, 90, 90, 0)\n"
                 "  fade so final SIZE = 3\n  at 0.5 EVENTTIMER = Random(0, 0.2)\n }\n}\n",
                 "ParticleSystem \"x\" 1.00 { EventSequence \"a\" { at 1 VELOCITY = XYZ(1, 2, 3) "
                 "fade so at 2 VELOCITYX = 4 } } // done"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        ParticleEmitter emitter;
        emitter.init();
        if (emitter.compile(text.c_str())) emitter.compile(text.c_str());
    });
    return 0;
}
