/*
 * Writes and reads the ground mesh cache. The writer lays down a header and a zeroed directory,
 * appends one block per mesh while noting offsets in memory, and finally goes back to fill in the
 * count and the directory. The calls must come as begin, add, finish, and a failed step closes the
 * writer so that later calls do nothing. The reader checks header and directory once in open, then
 * decodes single meshes on demand from the caller's image.
 */
#include "game/city/ground_cache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"

namespace {

constexpr i32 kHeaderSize = 16;
constexpr i32 kBlockTag = 1;
constexpr i32 kBlockNameSize = 33;

// Packs one entry into 40 bytes: name from byte 0, group number at 34, offset at 36. Clearing
// first keeps bytes of the previous entry out, since finish reuses one buffer for the whole
// directory.
void put_entry(u8* out, const GroundCacheEntry& e) {
    std::memset(out, 0, GroundCacheEntry::kSize);
    put_field_text(reinterpret_cast<char*>(out), GroundCacheEntry::kNameSize - 1, e.name);
    put16(out + 34, u16(e.group_number));
    put32(out + 36, u32(e.offset));
}

}  // namespace

GroundCacheWriter::~GroundCacheWriter() {
    if (entries) MEM_DEL(entries);
}

bool GroundCacheWriter::begin(const char* path, bool lightmaps, i32 group_count) {
    open = false;
    if (group_count < 0 || !replace.prepare(path)) return false;
    // Creating a file through File is fatal when it fails; a map folder that
    // cannot be written is a normal case here, so it is tried first.
    const plat::FileHandle probe = plat::open_file(replace.temp_path(), plat::FileMode::create);
    if (probe == plat::INVALID_HANDLE_VALUE) {
        replace.abandon();
        return false;
    }
    plat::close_file(probe);
    if (!replace.file.create(replace.temp_path(), false, false)) {
        replace.abandon();
        return false;
    }
    directory_size = group_count;
    count = 0;
    if (entries) MEM_DEL(entries);
    // One entry more than there are groups: add stores the end of the last block in
    // entries[count], and count can reach group_count.
    entries = static_cast<GroundCacheEntry*>(MEM_ALLOC_ZERO(sizeof(GroundCacheEntry) * size_t(group_count + 1)));
    File& f = replace.file;
    bool ok =
        f.write_long(lightmaps ? 1 : 0) && f.write_long(i32(kVersion)) && f.write_long(group_count) && f.write_long(0);
    // Reserves the directory so that blocks can follow it. With 5 groups the first block starts at
    // 16 + 6 * 40 = 256.
    u8 zero[GroundCacheEntry::kSize] = {};
    for (i32 i = 0; ok && i <= group_count; ++i) ok = f.write(zero, sizeof zero);
    if (!ok) {
        replace.abandon();
        return false;
    }
    open = true;
    return true;
}

void GroundCacheWriter::add(const char* group_name, i32 group_number, Plane* mesh) {
    if (!open) return;
    if (count >= directory_size) {
        // More meshes than groups cannot be listed: the cache is dropped.
        replace.abandon();
        open = false;
        return;
    }
    File& f = replace.file;
    GroundCacheEntry& e = entries[count];
    std::snprintf(e.name, sizeof e.name, "%s", group_name);
    e.group_number = i16(group_number);
    e.offset = i32(f.tell());
    char name[kBlockNameSize] = {};
    std::strncpy(name, group_name, kBlockNameSize - 1);
    bool ok = f.write_long(kBlockTag) && f.write(name, kBlockNameSize) && mesh->write_record(f);
    ++count;
    // The end of this block doubles as the start of the next one; the reader gets a block's length
    // from two neighbouring offsets.
    entries[count].offset = i32(f.tell());
    if (!ok) {
        replace.abandon();
        open = false;
    }
}

bool GroundCacheWriter::finish() {
    if (!open) return false;
    open = false;
    File& f = replace.file;
    const u32 end = f.tell();
    u8 record[GroundCacheEntry::kSize];
    // The count sits at byte 12. Writing its four bytes leaves the position at 16, where the
    // directory starts, so no second seek is needed.
    bool ok = f.seek(12) == 12 && f.write_long(count);
    // With N = 5 and M = 2, entries 0 and 1 are complete, entry 2 holds only the end offset and
    // entries 3 to 5 stay zero.
    for (i32 i = 0; ok && i <= directory_size; ++i) {
        GroundCacheEntry e{};
        if (i < count)
            e = entries[i];
        else if (i == count)
            e.offset = entries[count].offset;
        put_entry(record, e);
        ok = f.write(record, sizeof record);
    }
    if (ok) f.seek(i32(end));
    if (!ok) {
        replace.abandon();
        return false;
    }
    return replace.commit_later();
}

GroundCacheReader::~GroundCacheReader() {
    if (entries) MEM_DEL(entries);
}

bool GroundCacheReader::open(const u8* data, i32 size, bool lightmaps, const char* name) {
    std::snprintf(file_name, sizeof file_name, "%s", name ? name : "");
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;
    image = data;
    image_size = size;
    if (size < kHeaderSize) return false;
    if ((get32(data) != 0) != lightmaps) return false;
    if (get32(data + 4) != GroundCacheWriter::kVersion) {
        error.message("invalid pln format");
        return false;
    }
    const u32 directory = get32(data + 8), entries_used = get32(data + 12);
    // Computed in 64 bits because the directory size is an unchecked 32-bit number from the file.
    // A size of 2 gives 16 + 3 * 40 = 136.
    const i64 directory_end = kHeaderSize + (i64(directory) + 1) * GroundCacheEntry::kSize;
    if (entries_used > directory || directory_end > size) return false;
    entries = static_cast<GroundCacheEntry*>(MEM_ALLOC_ZERO(sizeof(GroundCacheEntry) * (size_t(entries_used) + 1)));
    for (u32 i = 0; i <= entries_used; ++i) {
        const u8* r = data + kHeaderSize + i64(i) * GroundCacheEntry::kSize;
        GroundCacheEntry& e = entries[i];
        std::memcpy(e.name, r, GroundCacheEntry::kNameSize);
        e.name[GroundCacheEntry::kNameSize - 1] = 0;
        e.group_number = i16(get16(r + 34));
        e.offset = i32(get32(r + 36));
    }
    // Every block lies after the directory, in order, inside the file.
    for (u32 i = 0; i < entries_used; ++i) {
        if (entries[i].offset < directory_end || entries[i + 1].offset < entries[i].offset + 4 + kBlockNameSize ||
            entries[i + 1].offset > size) {
            MEM_DEL(entries);
            entries = nullptr;
            return false;
        }
    }
    // Set only after the checks have passed, so a refused image has no entries and read_mesh
    // answers null for it.
    count = i32(entries_used);
    return true;
}

Plane* GroundCacheReader::read_mesh(i32 i) const {
    if (i < 0 || i >= count) return nullptr;
    const GroundCacheEntry& e = entries[i];
    const u8* block = image + e.offset;
    if (get32(block) != u32(kBlockTag)) return nullptr;
    FileMem file;
    // The mesh record starts 37 bytes into the block, after 4 bytes of tag and 33 of name.
    const i32 body = kBlockTag * 4 + kBlockNameSize;
    file.open_mem(block + body, entries[i + 1].offset - e.offset - body, false, false);
    std::snprintf(file.name, sizeof file.name, "%s", file_name);
    // Scene groups delete their meshes with delete.
    Plane* mesh = mem_new<Plane>();
    bool ok = false;
    try {
        ok = mesh->read_record_checked(file, 0) != 0;
    } catch (const FileDamaged&) {
        ok = false;
    }
    if (ok) return mesh;
    delete_mesh(mesh);
    return nullptr;
}
