// Packed files: expanding a packed saved game in place, and the packing tool's
// routines for single files, archives and index files over a folder tree.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/lzw.h"
#include "engine/base/mem.h"
#include "platform/files.h"

namespace {

// Spare bytes behind a stream in memory; the coder is bounded by the real
// size, but blocks keep the room the format's word-wise access assumes.
constexpr i32 spare = 5;
constexpr i32 max_block = 0x7FFFFFFF - 8;
constexpr i32 max_files = max_block / i32(sizeof(LzwDirEntry));

bool ends_with_nocase(const char* text, const char* tail) {
    size_t n = strlen(text), m = strlen(tail);
    if (m > n) return false;
    for (size_t i = 0; i < m; i++) {
        char a = text[n - m + i], b = tail[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Files the packing routines leave alone: packed files, the tool itself and
// empty files.
bool packable(const plat::FindData& entry) {
    if (entry.is_folder || entry.size == 0 || ends_with_nocase(entry.name, ".lzw")) return false;
    return !(strlen(entry.name) == strlen("compress.exe") && ends_with_nocase(entry.name, "compress.exe"));
}

// The same file, however the path was written.
std::string canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(plat::resolve_path(path.c_str()), ec);
    if (!ec) p = std::filesystem::weakly_canonical(p, ec);
    return ec ? plat::resolve_path(path.c_str()) : p.string();
}

// Reads a whole file into a tracked block with spare bytes behind it.
u8* read_whole(const char* path, i32* size) {
    File in;
    in.open(path, true, false);
    u32 n = in.size();
    if (n > u32(max_block - spare)) error.fatal("File %s is too large to pack or expand.", path);
    u8* data = static_cast<u8*>(MEM_ALLOC_ZERO(i32(n) + spare));
    in.read(data, i32(n));
    in.close();
    *size = i32(n);
    return data;
}

// Bit counts are 32-bit: a code takes at most 16 bits per input byte, and
// the bits of a packed stream must be countable too.
constexpr i32 max_unpacked_input = 0x7FFFFFFF / 17;
constexpr i32 max_packed_input = 0x7FFFFFFF / 8;

// Packs a block; returns the packed bytes (a tracked block) and its length.
u8* pack_block(Lzw& coder, const u8* data, i32 size, i32* packed_size, const char* path) {
    if (size > max_unpacked_input) error.fatal("File %s is too large to pack or expand.", path);
    i32 bits = coder.compressed_size(data, size);
    i32 bytes = i32((i64(bits) + 7) / 8);
    u8* packed = static_cast<u8*>(MEM_ALLOC(bytes + 7));
    coder.compress_to(data, size, packed, bytes + 7);
    *packed_size = bytes;
    return packed;
}

void write_record(File& out, const LzwDirEntry& e) {
    out.write(e.folder, sizeof e.folder);
    out.write(e.name, sizeof e.name);
    out.write_long(i32(e.offset));
    out.write_long(i32(e.size));
}

bool read_record(File& in, LzwDirEntry& e) {
    if (!in.read(e.folder, sizeof e.folder) || !in.read(e.name, sizeof e.name)) return false;
    e.folder[sizeof e.folder - 1] = 0;
    e.name[sizeof e.name - 1] = 0;
    e.offset = u32(in.read_long());
    e.size = u32(in.read_long());
    return true;
}

void set_entry(LzwDirEntry& e, const char* folder, const char* name, u32 offset, u32 size) {
    memset(&e, 0, sizeof e);
    if (strlen(folder) >= sizeof e.folder || strlen(name) >= sizeof e.name)
        error.fatal("The name %s%s is too long for a packed archive.", folder, name);
    strcpy(e.folder, folder);
    strcpy(e.name, name);
    e.offset = offset;
    e.size = size;
}

// A name from an archive may only name something below the working folder.
bool safe_component(const char* s, size_t n) {
    if (n == 0 || (n == 1 && s[0] == '.') || (n == 2 && s[0] == '.' && s[1] == '.')) return false;
    for (size_t i = 0; i < n; i++)
        if (s[i] == ':' || s[i] == '/' || s[i] == '\\') return false;
    return true;
}

}  // namespace

LzwFile::~LzwFile() {
    free_directory();
    coder.free_tables();
}

void LzwFile::free_directory() {
    if (directory) MEM_DEL(directory);
    directory = nullptr;
    file_count = 0;
}

void LzwFile::alloc_directory(i32 count) {
    free_directory();
    if (count > max_files) error.fatal("Too many files for a packed archive.");
    file_count = count;
    directory = static_cast<LzwDirEntry*>(MEM_ALLOC_ZERO((count > 0 ? count : 1) * i32(sizeof(LzwDirEntry))));
}

void LzwFile::write_directory(File& out) {
    for (i32 i = 0; i < file_count; i++) write_record(out, directory[i]);
}

// The output drops the last extension only when the file name carries two
// (A.SAV.LZW gives A.SAV); a saved game with one extension is replaced in
// place. Only the file name is looked at, so a '.' in a folder name does not
// send the output elsewhere.
i32 LzwFile::expand_file(const char* path) {
    i32 packed_size = 0;
    u8* packed = read_whole(path, &packed_size);
    if (packed_size > max_packed_input) error.fatal("File %s is too large to pack or expand.", path);

    i32 length = coder.expand_from(packed, packed_size, nullptr, 0);
    if (length < 0 || length > max_block - spare) {
        MEM_DEL(packed);
        error.fatal("The packed file %s is damaged.", path);
    }
    u8* data = static_cast<u8*>(MEM_ALLOC(length + spare));
    coder.expand_from(packed, packed_size, data, length);

    std::string out = path;
    const char* name = file_name_of(path);
    const char* last_dot = strrchr(name, '.');
    if (last_dot && memchr(name, '.', size_t(last_dot - name))) out.resize(size_t(last_dot - path));

    replace_file(out.c_str(), data, length);
    MEM_DEL(data);
    MEM_DEL(packed);
    return 1;
}

void LzwFile::pack_file(const char* name) {
    plat::FindData entry;
    plat::FindHandle* found = plat::find_first(name, &entry);
    if (!found) return;
    plat::find_close(found);
    if (!packable(entry)) return;

    i32 size = 0;
    u8* data = read_whole(name, &size);
    i32 packed_size = 0;
    u8* packed = pack_block(coder, data, size, &packed_size, name);
    replace_file((std::string(name) + ".lzw").c_str(), packed, packed_size);
    MEM_DEL(packed);
    MEM_DEL(data);
}

i32 LzwFile::count_files(const char* folder) {
    i32 count = 0;
    plat::FindData entry;
    std::string pattern = std::string(folder) + "*.*";
    plat::FindHandle* search = plat::find_first(pattern.c_str(), &entry);
    if (!search) return 0;
    do {
        std::string path = std::string(folder) + entry.name;
        if (skip && canonical(path) == skip) continue;
        if (entry.is_folder)
            count += count_files((path + "\\").c_str());
        else if (packable(entry))
            count++;
    } while (plat::find_next(search, &entry));
    plat::find_close(search);
    return count;
}

void LzwFile::pack_tree(File& archive, const char* folder, i32& index) {
    plat::FindData entry;
    std::string pattern = std::string(folder) + "*.*";
    plat::FindHandle* search = plat::find_first(pattern.c_str(), &entry);
    if (!search) return;
    do {
        std::string path = std::string(folder) + entry.name;
        if (skip && canonical(path) == skip) continue;
        if (entry.is_folder) {
            pack_tree(archive, (path + "\\").c_str(), index);
            continue;
        }
        // A file that appeared after counting has no directory record.
        if (!packable(entry) || index >= file_count) continue;
        i32 size = 0;
        u8* data = read_whole(path.c_str(), &size);
        i32 packed_size = 0;
        u8* packed = pack_block(coder, data, size, &packed_size, path.c_str());
        set_entry(directory[index], folder, entry.name, archive.tell(), u32(packed_size));
        archive.write(packed, packed_size);
        index++;
        MEM_DEL(packed);
        MEM_DEL(data);
        if (*folder)
            printf("%s%s compressed\n", folder, entry.name);
        else
            printf("%s compressed\n", entry.name);
    } while (plat::find_next(search, &entry));
    plat::find_close(search);
}

void LzwFile::pack_tree_separate(const char* folder, i32& index, u32& offset) {
    plat::FindData entry;
    std::string pattern = std::string(folder) + "*.*";
    plat::FindHandle* search = plat::find_first(pattern.c_str(), &entry);
    if (!search) return;
    do {
        std::string path = std::string(folder) + entry.name;
        if (skip && canonical(path) == skip) continue;
        if (entry.is_folder) {
            pack_tree_separate((path + "\\").c_str(), index, offset);
            continue;
        }
        if (!packable(entry) || index >= file_count) continue;
        set_entry(directory[index], folder, entry.name, offset, u32(entry.size));
        pack_file(path.c_str());
        offset += u32(entry.size);
        index++;
    } while (plat::find_next(search, &entry));
    plat::find_close(search);
}

// The archive or index being written lies in the tree that is walked: it is
// left out of the walk rather than packed into itself.
void LzwFile::pack_archive(const char* archive_path) {
    std::string self = canonical(archive_path);
    skip = self.c_str();
    alloc_directory(count_files(""));

    File out;
    out.create(archive_path, true, false);
    out.write_long(file_count);
    write_directory(out);
    i32 index = 0;
    pack_tree(out, "", index);
    if (index < file_count) error.fatal("Files went missing while %s was being written.", archive_path);
    out.seek(4);
    write_directory(out);
    out.close();
    skip = nullptr;
}

void LzwFile::pack_index(const char* index_path) {
    std::string self = canonical(index_path);
    skip = self.c_str();
    alloc_directory(count_files(""));

    i32 index = 0;
    u32 offset = u32(4 + LzwDirEntry::disk_size * file_count);
    pack_tree_separate("", index, offset);
    if (index < file_count) error.fatal("Files went missing while %s was being written.", index_path);

    File out;
    out.create(index_path, true, false);
    out.write_long(file_count);
    write_directory(out);
    out.close();
    skip = nullptr;
}

i32 LzwFile::unpack_archive(const char* archive_path) {
    if (!plat::file_exists(archive_path)) return 0;
    File in;
    in.open(archive_path, true, false);
    i64 length = in.size();
    i32 count = length >= 4 ? in.read_long() : -1;
    if (count < 0 || count > max_files || length < 4 + i64(LzwDirEntry::disk_size) * count) return -1;

    alloc_directory(count);
    for (i32 i = 0; i < count; i++)
        if (!read_record(in, directory[i])) return -1;

    i64 position = 4 + i64(LzwDirEntry::disk_size) * count;
    for (i32 i = 0; i < count; i++) {
        const LzwDirEntry& e = directory[i];
        if (e.size > u32(max_block - spare) || position + e.size > length) return -1;
        u8* packed = static_cast<u8*>(MEM_ALLOC_ZERO(i32(e.size) + spare));
        in.read(packed, i32(e.size));
        position += e.size;
        i32 size = coder.expand_from(packed, i32(e.size), nullptr, 0);
        if (size < 0 || size > max_block - spare || !safe_component(e.name, strlen(e.name))) {
            MEM_DEL(packed);
            return -1;
        }
        u8* data = static_cast<u8*>(MEM_ALLOC(size + spare));
        coder.expand_from(packed, i32(e.size), data, size);
        MEM_DEL(packed);

        // Each folder of the record, created when missing, below the working folder.
        std::string path;
        i32 result = 1;
        for (const char* part = e.folder; *part && result == 1;) {
            const char* end = part + strcspn(part, "\\/");
            if (!safe_component(part, size_t(end - part))) {
                result = -1;
                break;
            }
            path.append(part, size_t(end - part));
            if (!plat::is_folder(path.c_str())) plat::create_folder(path.c_str());
            if (!plat::is_folder(path.c_str())) result = 0;
            path += '\\';
            part = *end ? end + 1 : end;
        }
        if (result != 1) {
            MEM_DEL(data);
            return result;
        }
        path += e.name;
        File out;
        out.create(path.c_str(), true, false);
        out.write(data, size);
        out.close();
        MEM_DEL(data);
    }
    return 1;
}
