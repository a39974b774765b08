// Movie files (MOVIE\*): the input is the file; an opened movie has its
// pictures asked for as RGB565 and its sound as PCM, and every sample is
// read to the end or the first error.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/media.h"
#include "tools/datagen/movie_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::enter_folder();
    datagen::MovieSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.milliseconds = 400;
    datagen::write_movie("seed.wmv", spec);
    const std::string seed = fuzz::read("seed.wmv");
    fuzz::leave_folder();
    fuzz::setup(argc, argv, {seed});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        const char* name = fuzz::put("MOVIE\\FUZZ.WMV", data, size);
        std::unique_ptr<plat::MediaReader> reader(plat::MediaReader::create());
        if (!reader || !reader->open(plat::resolve_path(name).c_str())) return;
        for (int s = 1; s <= reader->stream_count(); ++s) {
            plat::MediaFormat f;
            const plat::MediaSubtype wanted = reader->stream_major(s) == plat::MediaMajor::video
                                                  ? plat::MediaSubtype::rgb565
                                                  : plat::MediaSubtype::pcm;
            if (reader->find_output_format(s, wanted, &f)) reader->set_output_format(s, f);
        }
        reader->set_range(0, 0);
        plat::MediaSample sample;
        // Bounded: a damaged file must not keep the target reading for long.
        for (int n = 0; n < 10000 && reader->next_sample(&sample) == plat::MediaRead::sample; ++n) {
        }
    });
    return 0;
}
