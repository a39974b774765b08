// The pixel program writer: constant tables from uniform declarations, a
// hand-computed image, and the platform's reader taking what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/shader_program.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/pso_writer.h"

namespace {

// Registers are counted separately in each set: bools in 0, ints in 1, float vectors in 2,
// samplers in 3. In set 2 the single vec4 takes register 0, the array of eight takes 1 to 8, and
// the mat4 starts at 9 and needs four. The explicit binding 0 of lightMap leaves stage 1 for
// baseMap.
TEST(PsoWriter, ConstantsFromUniformDeclarations) {
    const std::string glsl =
        "uniform vec4 tFactorColor;\n"
        "layout(binding = 0) uniform sampler2D lightMap;\n"
        "uniform vec4 bloomOffsets[8];\n"
        "uniform sampler2D baseMap;  // the first unbound stage: 1\n"
        "uniform mat4 transform;\n"
        "uniform int passes;\n"
        "uniform bool tinted;\n";
    const auto c = datagen::pso_constants(glsl);
    struct Expected {
        const char* name;
        unsigned set, index, count;
    };
    const Expected expected[] = {{"tFactorColor", 2, 0, 1}, {"lightMap", 3, 0, 1},  {"bloomOffsets", 2, 1, 8},
                                 {"baseMap", 3, 1, 1},      {"transform", 2, 9, 4}, {"passes", 1, 0, 1},
                                 {"tinted", 0, 0, 1}};
    ASSERT_EQ(c.size(), std::size(expected));
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].name, expected[i].name);
        EXPECT_EQ(c[i].set, expected[i].set) << c[i].name;
        EXPECT_EQ(c[i].index, expected[i].index) << c[i].name;
        EXPECT_EQ(c[i].count, expected[i].count) << c[i].name;
    }
    // An array size has to be a literal number and the type a known one, since the register count
    // can't be worked out otherwise.
    EXPECT_THROW(datagen::pso_constants("uniform vec4 w[COUNT];"), std::invalid_argument);
    EXPECT_THROW(datagen::pso_constants("uniform Light l;"), std::invalid_argument);
}

// The image is a version token, a comment with the source, a comment with the constant table and
// an end token. A comment token is the bytes FE FF followed by a 16-bit length in 4-byte tokens,
// which leaves out the comment token itself.
TEST(PsoWriter, HandComputedImage) {
    const std::string image = datagen::pso_image("ab", {{"k", 2, 3, 1}});
    const unsigned char expected_head[] = {
        0x00, 0x02, 0xFF, 0xFF,                                                      // ps_2_0
        0xFE, 0xFF, 0x03, 0x00,                                                      // comment of 3 tokens
        'G',  'L',  'S',  'L',  2, 0, 0, 0, 'a', 'b', 0, 0, 0xFE, 0xFF, 0x14, 0x00,  // comment of 20 tokens
        'C',  'T',  'A',  'B',  1, 0, 0, 0, 'k',
    };
    // The source comment has 4 bytes of token and 12 of body: tag, length 2, and "ab" padded to 4.
    // The table body is 80 bytes: tag, count and one 72-byte constant, whose last 8 bytes are set,
    // index, count and padding. With the version, second comment token and end token that makes
    // 108.
    ASSERT_EQ(image.size(), 4u + 16 + 4 + 80 + 4);
    EXPECT_EQ(
        image.compare(0, sizeof expected_head, reinterpret_cast<const char*>(expected_head), sizeof expected_head), 0);
    // The tail is compared with an explicit length because the string holds zero bytes: set 2,
    // index 3, count 1, two bytes of padding, then the end token.
    EXPECT_EQ(image.substr(image.size() - 12), std::string("\x02\0\x03\0\x01\0\0\0\xFF\xFF\0\0", 12));
}

TEST(PsoWriter, PlatformReaderTakesTheImage) {
    const std::string glsl = "uniform vec4 dyeColor;\nuniform sampler2D baseMap;\nvoid main() {}\n";
    const std::string image = datagen::pso_image(glsl, datagen::pso_constants(glsl));
    plat::ShaderProgram p;
    const char* why = "";
    ASSERT_TRUE(plat::read_shader_program(image.data(), image.size(), plat::SHADER_PIXEL_KIND, &p, &why)) << why;
    EXPECT_EQ(p.glsl, glsl);
    ASSERT_EQ(p.constants.size(), 2u);
    EXPECT_EQ(p.constants[1].name, "baseMap");
    EXPECT_EQ(p.constants[1].register_set, plat::SHADER_SET_SAMPLER);
    // The reader counts 4-byte tokens, so this shows that it went through the whole image and that
    // nothing is left over at the end.
    EXPECT_EQ(p.tokens * 4, image.size());
}

// The include line is replaced by the text of the file beside the program. The splice ends in
// exactly one line break, whether the included file has a final newline, as here, or not, as
// depth.glsl in the next test.
TEST(PsoWriter, AnIncludeLineTakesTheFileOfTheSourcesFolder) {
    TempDir sources, out;
    sources.write("shadowmf/lookup.glsl", "uniform sampler2D shadowMap;\nfloat lit() { return 1.0; }\n");
    sources.write("shadowmf/none.ps.glsl",
                  "uniform vec4 tintColor;\n#include \"lookup.glsl\"\nvec4 shade() { return tintColor; }");
    datagen::sample_pixel_programs(sources.path(), out.path());
    const std::string image = TempDir::read(out.file("SHADER/shadowmf/none.pso"));
    plat::ShaderProgram p;
    const char* why = "";
    ASSERT_TRUE(plat::read_shader_program(image.data(), image.size(), plat::SHADER_PIXEL_KIND, &p, &why)) << why;
    EXPECT_EQ(p.glsl,
              "uniform vec4 tintColor;\nuniform sampler2D shadowMap;\nfloat lit() { return 1.0; }\n"
              "vec4 shade() { return tintColor; }");
    // The included file's uniforms are in the constant table too, and the
    // included file is no program of its own.
    ASSERT_EQ(p.constants.size(), 2u);
    EXPECT_EQ(p.constants[1].name, "shadowMap");
    EXPECT_TRUE(TempDir::read(out.file("SHADER/shadowmf/lookup.pso")).empty());
}

// Programs in shadow are written once for each of the two map folders. The same lookup.glsl pulls
// in a different depth.glsl each time, so the text must be spliced per target folder and not
// reused from the first one.
TEST(PsoWriter, TheShadowSetIsBuiltIntoBothMapFoldersWithEachFoldersOwnInclude) {
    TempDir sources, out;
    // A shared include that includes the target folder's file in turn.
    sources.write("shadow/lookup.glsl", "#include \"depth.glsl\"\nfloat lit() { return depth(); }\n");
    sources.write("shadow/none.ps.glsl", "#include \"lookup.glsl\"\nvec4 shade() { return vec4(lit()); }");
    sources.write("shadowmf/depth.glsl", "float depth() { return 0.25; }");
    sources.write("shadowmi/depth.glsl", "float depth() { return 0.75; }");
    datagen::sample_pixel_programs(sources.path(), out.path());

    const struct {
        const char* file;
        const char* depth;
    } cases[] = {{"SHADER/shadowmf/none.pso", "0.25"}, {"SHADER/shadowmi/none.pso", "0.75"}};
    for (const auto& c : cases) {
        const std::string image = TempDir::read(out.file(c.file));
        plat::ShaderProgram p;
        const char* why = "";
        ASSERT_TRUE(plat::read_shader_program(image.data(), image.size(), plat::SHADER_PIXEL_KIND, &p, &why))
            << c.file << ": " << why;
        EXPECT_EQ(p.glsl, std::string("float depth() { return ") + c.depth +
                              "; }\nfloat lit() { return depth(); }\nvec4 shade() { return vec4(lit()); }")
            << c.file;
    }
    // The shared folder is only a source; it must not turn up as an output folder of its own.
    EXPECT_FALSE(std::filesystem::exists(out.file("SHADER/shadow")));

    // An include found nowhere is an error, not an empty splice.
    sources.write("shadow/broken.ps.glsl", "#include \"missing.glsl\"\nvec4 shade() { return vec4(1.0); }");
    EXPECT_THROW(datagen::sample_pixel_programs(sources.path(), out.path()), std::invalid_argument);
}

}  // namespace
