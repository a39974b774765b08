// The saved game's building blocks on hostile bytes: framed blocks
// (File::read_header), counted arrays (File::read_array), DynArray and
// DynArrayB bodies with their free lists and object pointers, and the world
// object's block (Object::load), each read until the file runs out or a read
// fails. Byte 0 picks the reader (bits 0-2), record headers (bit 3), the
// element size asked for (bits 4-5) and exact block lengths (bit 6); the
// rest is the file.
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"

namespace {

// Writes the input after its first byte to a file and runs one chosen reader over it repeatedly,
// touching what each read delivers. The seeds come from the matching write functions, each run on
// a real file whose bytes are then taken back and prefixed with a selector byte. That byte must
// carry the same record-header bit the file was written with. Seeds with record headers are added
// again with exact block lengths, together with damaged copies.
constexpr const char* kPath = "SAVE.BIN";
constexpr i32 kElementSizes[4] = {1, 4, 12, 32};
constexpr i32 kObjectSize = 24;
constexpr int kMaxReads = 64;
// Byte 0's bit 6: the file is read with exact block lengths, as a load
// reads a save.
constexpr u8 kExactBlocks = 0x40;

enum Reader : u8 { HEADERS, ARRAYS, DYN_ARRAY, DYN_ARRAY_B, FREE_LIST, POINTERS, OBJECTS, READER_COUNT };

// Reads every byte, so that a memory checker notices a bad range. The volatile sink keeps the
// compiler from dropping the sum.
void touch(const void* bytes, i32 size) {
    u32 sum = 0;
    for (i32 i = 0; i < size; ++i) sum += static_cast<const u8*>(bytes)[i];
    volatile u32 sink = sum;
    (void)sink;
}

// The array's elements are the pointers themselves, so append gets the address of the pointer.
// Serves both as the callback of read_pointers and to build the seed.
void* create_object(DynArrayB& array) {
    void* object = MEM_ALLOC_ZERO(kObjectSize);
    array.append(&object);
    return object;
}

// Elements count from 1. Each pointer is copied out of the element's raw bytes, and null entries
// are skipped.
void free_objects(DynArrayB& array) {
    for (i32 i = 1; i <= array.count; ++i) {
        void* object = nullptr;
        std::memcpy(&object, array.get(i), sizeof object);
        if (object) MEM_DEL(object);
    }
}

// Returns at the first failed read; kMaxReads bounds a file whose reads keep succeeding. The
// buffer holds 40 elements, from 40 bytes at size 1 to 1280 at size 32.
void read_all(File& file, u8 reader, i32 element_size) {
    std::vector<u8> buffer(size_t(element_size) * 40);
    for (int n = 0; n < kMaxReads; ++n) {
        switch (reader) {
        case HEADERS: {
            u8 header[8];
            i32 body = 0, total = 0;
            if (!file.read_header(nullptr, 0, &body, header, &total)) return;
            if (!file.read_header(buffer.data(), i32(buffer.size()), &body, header, &total)) return;
            // The body can be longer than the buffer: the seed's third block has 45 bytes, while
            // element size 1 gives a buffer of 40. Only the part that fits is touched.
            touch(buffer.data(), body < i32(buffer.size()) ? body : i32(buffer.size()));
            break;
        }
        case ARRAYS:
            if (!file.read_array(buffer.data(), 40, element_size)) return;
            touch(buffer.data(), i32(buffer.size()));
            break;
        case DYN_ARRAY: {
            DynArray array;
            array.init(element_size, 4, 0);
            if (!array.read_file(file)) return;
            for (i32 i = 1; i <= array.count; ++i) touch(array.get(i), element_size);
            break;
        }
        case DYN_ARRAY_B:
        case FREE_LIST: {
            DynArrayB array;
            array.init(element_size, 4, 2, 0);
            if (!(reader == FREE_LIST ? array.read_free_list(file) : array.read_file(file))) return;
            for (i32 i = 1; i <= array.count; ++i) touch(array.get(i), element_size);
            // Free entries count from 0, unlike elements. Their slots come from the file, so get
            // must cope with any value.
            for (i32 i = 0; i < array.free_count(); ++i) array.get(array.free_entry(i).slot);
            // Adding exercises the array and its free list in the state the file left them.
            array.add(buffer.data());
            break;
        }
        case POINTERS: {
            DynArrayB array;
            array.init(i32(sizeof(void*)), 4, 0, 0);
            bool ok = array.read_pointers(file, kObjectSize, create_object);
            // Comes before the check of ok, so that a failed read also gives back the objects it
            // had already created.
            free_objects(array);
            if (!ok) return;
            break;
        }
        default: {
            Object object;
            if (!object.load(file)) return;
            touch(&object.position, i32(sizeof object.position));
            break;
        }
        }
    }
}

// Seeds: what the writers of each block make.
std::string written(bool record_header, void (*write)(File&)) {
    fuzz::enter_folder();
    {
        // The inner scope destroys the File before the bytes are read back from the same path.
        File file;
        file.create(kPath, true, record_header);
        write(file);
    }
    std::string bytes = fuzz::read(kPath);
    fuzz::leave_folder();
    return bytes;
}

void write_headers(File& file) {
    // Bodies of 5, 25 and 45 bytes, filled with a, b and c.
    for (u8 i = 0; i < 3; ++i) {
        const std::string body(size_t(5 + 20 * i), char('a' + i));
        file.write_header(FramedBlock{{i, 1, 2, 3, 4, 5, 6, 7}, body.data(), i32(body.size())});
    }
}

void write_arrays(File& file) {
    const u32 values[6] = {1, 2, 3, 0xFFFFFFFF, 5, 6};
    file.write_array(values, 6, 4);
    // The same 24 bytes as above, now as two elements of 12 instead of six of 4. The seed asks for
    // size 4, so this array meets a reader expecting another size.
    file.write_array(values, 2, 12);
}

void write_dyn_arrays(File& file) {
    DynArray array;
    array.init(4, 4, 0);
    for (u32 v : {7u, 8u, 9u}) array.append(&v);
    array.write_file(file);
    DynArrayB with_holes;
    with_holes.init(4, 4, 2, 0);
    for (u32 v : {1u, 2u, 3u, 4u}) with_holes.add(&v);
    // Leaves a hole, so that the free list written below has something to describe.
    with_holes.remove(2);
    with_holes.write_file(file);
    with_holes.write_free_list(file);
}

void write_pointers(File& file) {
    DynArrayB array;
    array.init(i32(sizeof(void*)), 4, 0, 0);
    for (int i = 0; i < 3; ++i) create_object(array);
    array.write_pointers(file, kObjectSize);
    free_objects(array);
}

void write_objects(File& file) {
    Object object;
    object.kind = 3;
    object.set_position(1.0f, 2.0f, 3.0f);
    object.save(file);
    object.save(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    std::vector<std::string> seeds;
    for (bool header : {false, true}) {
        const u8 h = header ? 8 : 0;
        seeds.push_back(std::string(1, char(HEADERS | h)) + written(header, write_headers));
        // With record headers the selector is 1 | 8 | 0x10 = 0x19: the array reader, bit 3 set,
        // and element size index 1, which is 4 bytes.
        seeds.push_back(std::string(1, char(ARRAYS | h | 0x10)) + written(header, write_arrays));
        seeds.push_back(std::string(1, char(DYN_ARRAY | h | 0x10)) + written(header, write_dyn_arrays));
        seeds.push_back(std::string(1, char(DYN_ARRAY_B | h | 0x10)) + written(header, write_dyn_arrays));
        seeds.push_back(std::string(1, char(POINTERS | h)) + written(header, write_pointers));
        seeds.push_back(std::string(1, char(OBJECTS | h)) + written(header, write_objects));
    }
    // The damage campaign's kinds of damage on the record-block files, read
    // as a load reads a save: with exact block lengths.
    const size_t whole = seeds.size();
    // The count is taken before the loop because the loop appends to seeds; otherwise it would
    // also visit its own additions.
    for (size_t n = 0; n < whole; ++n) {
        if (!(u8(seeds[n][0]) & 8)) continue;
        // A copy, not a reference, since push_back may move the vector's strings. Setting bit 6
        // turns a selector of 0x19 into 0x59.
        std::string exact = seeds[n];
        exact[0] = char(u8(exact[0]) | kExactBlocks);
        seeds.push_back(exact);
        for (std::string& damaged : fuzz::damaged_copies(exact, {1})) seeds.push_back(std::move(damaged));
    }
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Three bits give 0 to 7 but there are seven readers, so 7 wraps round to HEADERS.
    const u8 reader = u8((data[0] & 7) % READER_COUNT);
    const bool record_header = data[0] & 8;
    const i32 element_size = kElementSizes[(data[0] >> 4) & 3];
    const bool exact = data[0] & kExactBlocks;
    fuzz::put(kPath, data + 1, size - 1);
    fuzz::attempt([&] {
        File file;
        file.open(kPath, false, record_header);
        // Must be set before read_all, as it governs how the blocks are read.
        file.exact_blocks = exact ? 1 : 0;
        read_all(file, reader, element_size);
    });
    return 0;
}
