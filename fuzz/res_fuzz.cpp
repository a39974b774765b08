// The resource containers ResX, ResLX and ResDb. The first byte picks the
// format and the opening flags, the rest is the file.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/res_db.h"
#include "engine/base/res_lx.h"
#include "engine/base/res_x.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"

namespace {

// The input is stored under this one path and then opened from it by whichever container the mode
// byte picks, so the write and the three opens must keep using the same name.
constexpr const char* kPath = "RESOURCE\\FUZZ.RES";

// Every lookup and read a caller may make, for each item the index names.
void walk(ResIndexed& res, bool is_x) {
    // The count comes from the file, so the walk is capped at 64 to keep a huge claimed count from
    // turning one input into a hang.
    const i32 count = res.count < 64 ? res.count : 64;
    u8 buffer[256];
    // Runs from 0 to one past the count, so the numbers on either side of 1..count are asked for
    // too; with a count of 4 it tries 0 to 5.
    for (i32 n = 0; n <= count + 1; ++n) {
        const i32 size = res.item_size(n);
        u8* item = res.read(n);
        if (item && size > 0) {
            // Reading the first and last byte makes the sanitizer notice a reported size larger
            // than the memory returned; volatile keeps the reads from being optimised away.
            volatile u8 sink = item[0] ^ item[size - 1];
            (void)sink;
        }
        // The casts are unchecked, so is_x must match the object's real type.
        u8* record = is_x ? reinterpret_cast<u8*>(static_cast<ResX&>(res).get_index_record(n))
                          : reinterpret_cast<u8*>(static_cast<ResLX&>(res).get_index_record(n));
        if (!record) continue;
        char name[40] = {};
        // Copies at most 34 bytes into 40 zeroed ones, so the name ends in a NUL even when the
        // record's own field has none.
        std::memcpy(name, record, is_x ? 9 : 34);
        res.find(name);
        res.size_by_name(name);
        res.read_by_name(name);
        res.read_into(name, buffer, sizeof buffer, n % 5);
        i32 at = 0;
        if (is_x)
            static_cast<ResX&>(res).seek_by_name(name, &at);
        else
            static_cast<ResLX&>(res).seek_item(n, &at);
    }
    res.find("");
    res.find("NOSUCHNAME");
}

void run_db(ResDb& db, const u8* data, size_t size) {
    // Offsets to read come from the file itself, as linked tables hold them.
    for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
        u32 offset;
        std::memcpy(&offset, data + at, 4);
        // The modulus lets offsets reach up to 7 bytes past the data: with size 10, a stored 25
        // becomes 25 % 18 = 7, while 17 stays 17 and lies outside.
        db.read(offset % u32(size + 8));
    }
    db.read(0);
}

std::string with_mode(u8 mode, const std::string& image) { return std::string(1, char(mode)) + image; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    using datagen::ResItem;
    // Covers an empty item, a repeated name and one longer than walk's 256-byte buffer.
    std::vector<ResItem> items = {
        {"ALPHA", "first item"}, {"BETA", ""}, {"ALPHA", "dup"}, {"Z", std::string(300, 'z')}};
    std::vector<std::string> seeds;
    // Modes 0 to 2 seed neither flag, whole alone and shared alone; adding 4 gives the same three
    // for ResLX.
    for (u8 mode = 0; mode < 3; ++mode) {
        seeds.push_back(with_mode(mode, datagen::res_x_image(items)));
        seeds.push_back(with_mode(u8(mode | 4), datagen::res_lx_image(items)));
    }
    seeds.push_back(with_mode(8, datagen::res_db_image({"one", "", std::string(70, 'x')})));
    seeds.push_back(with_mode(9, datagen::res_db_image({"abc", "defg"})));
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no mode, and size - 1 would wrap round to a huge length.
    if (size < 1) return 0;
    const u8 mode = data[0];
    fuzz::put(kPath, data + 1, size - 1);
    const bool whole = mode & 1;
    const bool shared = mode & 2;
    fuzz::attempt([&] {
        // Bit 3 is tested before bit 2, so a mode of 12 opens a ResDb, not a ResLX.
        if (mode & 8) {
            ResDb db;
            db.open(kPath, whole, shared);
            run_db(db, data + 1, size - 1);
        } else if (mode & 4) {
            ResLX res;
            res.open(kPath, whole, shared);
            walk(res, false);
        } else {
            ResX res;
            res.open(kPath, whole, shared);
            walk(res, true);
        }
    });
    return 0;
}
