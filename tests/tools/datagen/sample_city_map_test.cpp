// The sample maps' ground materials: each one a map names is drawn into
// TEXTURE\<NAME>.TGA from data/src/ground/materials.txt, in the colours the
// line gives, and a material without a line stops the generator naming the
// map and the material.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"

namespace {

// Declares two materials and lays both on the ground, so both need a line in materials.txt.
constexpr const char* kMap =
    "map TINY\ncell 256\nsector S1 2 2\ngroup Lawn 0 0 512 512\n"
    "material GRASS\nmaterial PAVING\nground Lawn GRASS 0 0 1 2\nground Lawn PAVING 1 0 2 2\n";

// The mean colour of a 24-bit uncompressed TGA, channel by channel.
struct Mean {
    double red = 0, green = 0, blue = 0;
};
// Uses EXPECT with plain returns because the ASSERT macros only work in functions returning void.
// A file that is too short or has no texels gives a mean of zero, which the callers' lower bounds
// then reject.
Mean tga_mean(const std::string& file) {
    Mean m;
    EXPECT_GE(file.size(), 18u);
    if (file.size() < 18) return m;
    EXPECT_EQ(file[2], 2) << "uncompressed true colour";
    EXPECT_EQ(file[16], 24);
    const int w = std::uint8_t(file[12]) | std::uint8_t(file[13]) << 8;
    const int h = std::uint8_t(file[14]) | std::uint8_t(file[15]) << 8;
    // The pixels start after the 18-byte header and the optional id field, whose length is in byte
    // 0. Each texel is stored blue, green, red.
    const size_t start = 18 + std::uint8_t(file[0]), texels = size_t(w) * size_t(h);
    EXPECT_GE(file.size(), start + texels * 3);
    if (texels == 0 || file.size() < start + texels * 3) return m;
    for (size_t i = 0; i < texels; ++i) {
        m.blue += std::uint8_t(file[start + i * 3]);
        m.green += std::uint8_t(file[start + i * 3 + 1]);
        m.red += std::uint8_t(file[start + i * 3 + 2]);
    }
    m.red /= double(texels);
    m.green /= double(texels);
    m.blue /= double(texels);
    return m;
}

TEST(SampleCityMaps, EveryGroundMaterialIsDrawnInItsColours) {
    TempDir src, out;
    src.write("maps/TINY.txt", kMap);
    src.write("ground/materials.txt",
              "# name pattern width height A B\n"
              "GRASS speckle 16 16 FF3E8A2C FF67B043\n"
              "PAVING slabs 32 32 FF9A9A96 FF626260\n");
    datagen::sample_city_maps(src.path(), out.path());
    const Mean grass = tga_mean(TempDir::read(out.file("TEXTURE/GRASS.TGA")));
    // In both grass colours green leads red by over 70 (138 - 62 and 176 - 103) and blue by over
    // 90, so a mix in any proportion keeps the margin of 40.
    EXPECT_GT(grass.green, grass.red + 40);
    EXPECT_GT(grass.green, grass.blue + 40);
    const Mean paving = tga_mean(TempDir::read(out.file("TEXTURE/PAVING.TGA")));
    // The two paving colours are nearly grey, with channels at most 4 apart, so a mean with a
    // clear tint points to swapped or wrong channels.
    EXPECT_NEAR(paving.red, paving.green, 8);
    EXPECT_NEAR(paving.green, paving.blue, 8);
    // Between the joints' colour and the slabs' lightest.
    EXPECT_GT(paving.red, 0x62);
    EXPECT_LT(paving.red, 0xC0);
}

TEST(SampleCityMaps, AMaterialWithoutAPictureIsAnError) {
    TempDir src, out;
    src.write("maps/TINY.txt", kMap);
    src.write("ground/materials.txt", "GRASS speckle 16 16 FF3E8A2C FF67B043\n");
    // Caught by hand instead of with EXPECT_THROW, because the message must name both the map file
    // and the material.
    try {
        datagen::sample_city_maps(src.path(), out.path());
        FAIL() << "a map's material without a picture was accepted";
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("TINY.txt"), std::string::npos) << what;
        EXPECT_NE(what.find("PAVING"), std::string::npos) << what;
    }
    // PAVING now has its line, which leaves the pattern name as the only thing to object to.
    src.write("ground/materials.txt", "GRASS speckle 16 16 FF3E8A2C FF67B043\nPAVING checks 8 8 FF000000 FFFFFFFF\n");
    EXPECT_THROW(datagen::sample_city_maps(src.path(), out.path()), std::invalid_argument) << "an unknown pattern";
}

}  // namespace
