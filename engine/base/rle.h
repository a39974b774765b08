#pragma once
// Byte-oriented run-length coding with an escape byte E chosen by the caller:
// a byte other than E stands for itself; E, n, v (n 1 to 255) stands for n
// copies of v; E, 0 ends the data. The city map's grids are stored this way
// with E = 0xFF.
//
// The unpacking routines are bounded by the room the caller gives and by the
// packed bytes actually present: data that ends before its end pair, or that
// would unpack to more than the room, gives -1.
#include "engine/base/types.h"

class File;
class FileMem;

class RunLength {
public:
    // Bytes the packed form of `data` takes, end pair included.
    static i32 packed_size(const void* data, i32 n, u8 escape);
    // Packs into `buffer`; returns the bytes written, -1 when `buffer_size`
    // is too small.
    static i32 pack(const void* data, i32 n, void* buffer, i32 buffer_size, u8 escape);
    // `consumed` (may be null) gets the packed bytes read, end pair included.
    static i32 unpack(const void* packed, i32 packed_size, void* buffer, i32 buffer_size, u8 escape,
                      i32* consumed);
    // -1 when a write fails (only without the file's report flag; with it the
    // failure is fatal there).
    static i32 pack_to_file(const void* data, i32 n, File& file, u8 escape);
    static i32 unpack_from_file(File& file, void* buffer, i32 buffer_size, u8 escape);
    // Reads the packed bytes one by one from the stream's position.
    static i32 unpack_from_stream(FileMem& stream, void* buffer, i32 buffer_size, u8 escape);
};
