// The background loader's reads on hostile files, served at once on this
// thread (the loader is not started): framed blocks read one after another
// to the end of a plain file, and records of a RESLX container read whole
// and from an offset. Byte 0: bit 0 picks the container (else framed
// blocks), bit 1 has the request allocate its own buffer; the rest is the
// file.
#include <string>
#include <vector>

#include "engine/base/async_file.h"
#include "engine/base/res_lx.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\ASYNC.RES";
constexpr int kMaxFrames = 64;
constexpr i32 kFrameRoom = 0x10000;  // a u16 frame length can never need more
constexpr i32 kMaxRecords = 32;

void touch(const u8* bytes, i32 size) {
    u32 sum = 0;
    for (i32 i = 0; i < size; ++i) sum += bytes[i];
    volatile u32 sink = sum;
    (void)sink;
}

std::string frames(const std::vector<std::string>& bodies) {
    std::string out;
    for (const std::string& body : bodies) {
        const size_t total = body.size() + 10;
        out.push_back(char(total & 0xFF));
        out.push_back(char(total >> 8));
        out += "HEADER08" + body;
    }
    return out;
}

void read_frames(bool own_buffer) {
    std::vector<u8> room(kFrameRoom);
    AsyncFile request;
    request.open(kPath, true);
    for (int n = 0; n < kMaxFrames; ++n) {
        if (!request.read_framed(own_buffer ? nullptr : room.data(), nullptr, nullptr)) break;
        if (request.bytes_read > kFrameRoom) __builtin_trap();
        touch(request.buffer, request.bytes_read);
    }
    request.close();
}

void read_records(bool own_buffer) {
    ResLX container;
    container.open(kPath, false, false);
    const i32 count = container.count < kMaxRecords ? container.count : kMaxRecords;
    std::vector<u8> room(256);
    for (i32 n = 1; n <= count; ++n) {
        AsyncFile request;
        request.file_open_from_res_index(&container, n);
        request.read(nullptr, 0, -1, nullptr, nullptr);
        if (request.buffer) touch(request.buffer, request.bytes_read);
        // A window of the record, into a buffer of the caller's or its own.
        request.read(own_buffer ? nullptr : room.data(), 3, i32(room.size()), nullptr, nullptr);
        if (request.buffer) touch(request.buffer, request.bytes_read);
        request.close();
    }
    container.close();
    AsyncFile by_name;
    if (by_name.open_from_res(kPath, "SECOND")) {
        by_name.read(nullptr, 0, -1, nullptr, nullptr);
        if (by_name.buffer) touch(by_name.buffer, by_name.bytes_read);
    }
    by_name.close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string framed = frames({"first body", "", std::string(300, 'x')});
    const std::string container =
        datagen::res_lx_image({{"FIRST", "record one"}, {"SECOND", std::string(500, 'r')}, {"EMPTY", ""}});
    auto mode = [](int bits) { return std::string(1, char(bits)); };
    fuzz::setup(
        argc, argv,
        {mode(0) + framed, mode(2) + framed, mode(1) + container, mode(3) + container, mode(0) + framed.substr(0, 15)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool container = data[0] & 1;
    const bool own_buffer = data[0] & 2;
    fuzz::put(kPath, data + 1, size - 1);
    fuzz::attempt([&] {
        if (container)
            read_records(own_buffer);
        else
            read_frames(own_buffer);
    });
    return 0;
}
