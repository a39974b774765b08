// Screen-recorder profiles ("320x240.prx"): the input is the profile text as
// the recorder reads it, 8-bit or UTF-16; an accepted profile is set on a
// writer, which offers its inputs.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/media.h"
#include "tools/datagen/movie_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string text = datagen::movie_profile_text(320, 240, 30, 300000);
    std::string wide = "\xFF\xFE";
    for (char c : text) wide += std::string{c, '\0'};
    fuzz::setup(argc, argv, {text, wide});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::MediaProfile profile;
    char reason[64];
    if (!plat::read_media_profile(data, size, &profile, reason, sizeof reason)) return 0;
    std::unique_ptr<plat::MediaWriter> writer(plat::MediaWriter::create());
    if (!writer || !writer->set_profile(profile)) return 0;
    for (int input = 0; input < writer->input_count(); ++input)
        for (int n = 0; n < writer->input_format_count(input); ++n) writer->input_format(input, n);
    return 0;
}
