// The city map files' list: scanned from CITY\*.MAP with each header read,
// a damaged header left out, files found by name without regard to case,
// the data generator's files read back with their size, and a few of its
// records written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "game/city/city_file.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/city_file_writer.h"

namespace {

std::string header(int kind, int version, int width = -1, int height = -1) {
    std::string out;
    datagen::put_u16(out, unsigned(kind));
    datagen::put_u16(out, unsigned(version));
    if (width >= 0) datagen::put_u16(out, unsigned(width));
    if (height >= 0) datagen::put_u16(out, unsigned(height));
    return out;
}

class CityFileTest : public ::testing::Test {
protected:
    void TearDown() override { city_file_array.clear(); }
    TempDir tmp;
    ScopedCwd cwd{tmp.path()};
};

TEST_F(CityFileTest, TheScanKeepsFilesWithAReadableHeader) {
    struct Case {
        const char* file;
        std::string bytes;
        bool listed;
        int width, height;
    };
    const Case cases[] = {
        {"Paris.MAP", datagen::city_map_file(28, 20), true, 28, 20},
        {"Old.MAP", header(1, 1, 10, 12), true, 10, 12},
        {"NoSize.MAP", header(2, 33), true, 0, 0},  // only kind 1 carries a size
        {"Cut.MAP", header(1, 33, 10), false, 0, 0},
        {"Short.MAP", std::string("\x01", 1), false, 0, 0},
        {"Future.MAP", header(1, 34, 5, 5), false, 0, 0},
        {"Zero.MAP", header(1, 0, 5, 5), false, 0, 0},
    };
    for (const Case& c : cases) datagen::write_file(tmp.file(std::string("CITY/") + c.file), c.bytes);
    datagen::write_file(tmp.file("CITY/notes.txt"), "not a map");
    city_file_array.scan();
    EXPECT_EQ(city_file_array.count(), 3);
    for (const Case& c : cases) {
        const CityFile* f = city_file_array.find(c.file);
        ASSERT_EQ(f != nullptr, c.listed) << c.file;
        if (!f) continue;
        EXPECT_EQ(f->width, c.width) << c.file;
        EXPECT_EQ(f->height, c.height) << c.file;
        EXPECT_EQ(std::string(f->path), std::string("CITY\\") + c.file);
        EXPECT_EQ(city_file_array.get(f->id), f);
    }
    EXPECT_NE(city_file_array.find("PARIS.map"), nullptr);  // names compare without case
    EXPECT_EQ(city_file_array.find("Pari.MAP"), nullptr);
    EXPECT_EQ(city_file_array.get(0), nullptr);
    EXPECT_EQ(city_file_array.get(4), nullptr);
}

TEST_F(CityFileTest, TheGeneratorsFileHoldsItsThirteenSectionsForTheSize) {
    // Header, heights of (w+1)(h+1) points, the empty palette, three texture
    // bytes per point, the road count, seven 32-bit counts, three 16-bit ones.
    for (int w : {1, 28}) {
        const int points = (w + 1) * (w + 1);
        EXPECT_EQ(datagen::city_map_file(w, w).size(), size_t(8 + 4 * points + 1 + 3 * points + 2 + 28 + 6)) << w;
    }
    const std::string bytes = datagen::city_map_file(3, 2);
    EXPECT_EQ(bytes.substr(0, 8), header(1, 33, 3, 2));
}

TEST_F(CityFileTest, TheGeneratorsRecordsByHand) {
    datagen::CityMapData d;  // a city of 0 x 0 cells: one grid point
    d.emitters = {{1.0f, 2.0f, 300, 't'}};
    d.planes = {{0, 0, 1, -2}};
    const std::string emitter(
        "\x01\x00"
        "\x00\x00\x80\x3F"
        "\x00\x00\x00\x40"
        "\x2C\x01\x00\x00",
        14);
    std::string v33 = header(1, 33, 0, 0) + std::string(4, '\0')  // one height
                      + std::string(1 + 3, '\0')                  // no palette, three texture bytes
                      + std::string(2 + 7 * 4, '\0')              // roads, then decors to empty spaces
                      + emitter + "t" + std::string(2, '\0')      // the kind letter; no place buildings
                      + std::string(
                            "\x01\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x80\x3F"
                            "\x00\x00\x00\xC0",
                            18);
    EXPECT_EQ(datagen::city_map_image(d), v33);
    // Version 20: the texture names of a grid point in 83 bytes, emitters of
    // 12 bytes without a letter, and the file ends with them.
    const std::string v20 = datagen::city_map_image(d, 20);
    EXPECT_EQ(v20.size(), size_t(8 + 4 + 83 + 2 + 7 * 4 + 14));
    EXPECT_EQ(v20.substr(v20.size() - 14), emitter);
}

}  // namespace
