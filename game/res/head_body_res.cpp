/*
 * Holds pairs of body and head models in an array and converts them from and to a small binary
 * file with fixed-size entries. load decodes the file and save encodes the array again. add and
 * remove work on the array and keep each entry's number equal to its index plus one; their changes
 * reach the file through save, except that removing the last remaining entry deletes it. Job codes
 * are resolved through unit_res while loading, so the job table has to be ready before load runs.
 */
#include "game/res/head_body_res.h"

#include <cstdio>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/table_reader.h"
#include "platform/files.h"
#include "game/res/unit_res.h"

namespace {

// Copies a NUL-filled field of `width` bytes; the terminator is supplied.
void copy_text(char* dst, const u8* src, i32 width) {
    // The width is tested before the byte, so a field filled to its last byte is not read beyond
    // its end. The destination needs width + 1 bytes.
    i32 n = 0;
    while (n < width && src[n]) ++n;
    std::memcpy(dst, src, size_t(n));
    dst[n] = 0;
}

// Writes neither terminator nor padding, so the target must be zeroed beforehand. A name of 20
// characters fills its field completely, which copy_text can read back.
void put_text(u8* dst, const char* text, i32 width) {
    const size_t n = std::strlen(text);
    std::memcpy(dst, text, n < size_t(width) ? n : size_t(width));
}

// The destination needs width + 1 bytes; a null text becomes an empty one.
void copy_cut(char* dst, const char* text, i32 width) { std::snprintf(dst, size_t(width) + 1, "%s", text ? text : ""); }

}  // namespace

bool ModelHeadBodyRes::exists() { return misc.file_exists(kPath) && !misc.dir_exists(kPath); }

bool ModelHeadBodyRes::safe_model_name(const char* name) {
    return !std::strchr(name, '\\') && !std::strchr(name, '/') && !std::strstr(name, "..");
}

void ModelHeadBodyRes::init() {
    load();
    loaded = 1;
}

void ModelHeadBodyRes::deinit() {
    free_entries();
    loaded = 0;
}

void ModelHeadBodyRes::free_entries() {
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;
}

void ModelHeadBodyRes::load() {
    if (!exists()) return;
    File file;
    if (!file.open(kPath, false, false)) return;
    const u32 size = file.size();
    u8 header[kHeaderSize];
    if (size < u32(kHeaderSize) || !file.read(header, kHeaderSize) || std::memcmp(header, kMagic, 4) != 0) return;
    if (get16(header + 4) != kVersion) return;
    i32 n = i16(get16(header + 6));
    // The count is bounded by the entries present, so a damaged header cannot
    // make the reader run past the end of the file.
    const i32 present = i32((size - kHeaderSize) / kEntrySize);
    if (n < 0) n = 0;
    // Only whole entries count: a file of 260 bytes has (260 - 8) / 82 = 3 entries and 6 bytes
    // left over, so a header announcing 5 is cut to 3.
    if (n > present) {
        std::fprintf(stderr, "%s: %d entries announced, %d present\n", kPath, n, present);
        n = present;
    }
    if (n == 0) return;
    entries = static_cast<HeadBodyEntry*>(MEM_ALLOC_ZERO(size_t(n) * sizeof(HeadBodyEntry)));
    u8 raw[kEntrySize];
    for (i32 i = 0; i < n; ++i) {
        if (!file.read(raw, kEntrySize)) break;
        // The slot is chosen by count and not by i, so a rejected entry leaves no gap. If the
        // second of three is rejected, the third is stored as number 2.
        HeadBodyEntry& e = entries[count];
        copy_text(e.body_name, raw, kNameWidth);
        copy_text(e.head_name, raw + kHeadAt, kNameWidth);
        if (!safe_model_name(e.body_name) || !safe_model_name(e.head_name)) {
            std::fprintf(stderr, "%s: entry %d names a model outside its folder; left out\n", kPath, i + 1);
            // The next accepted entry reuses this slot; clearing it keeps the rejected names from
            // lingering.
            std::memset(&e, 0, sizeof e);
            continue;
        }
        e.number = i16(count + 1);
        copy_text(e.job_code, raw + kJobAt, kJobWidth);
        misc.rtrim(e.job_code);
        e.job = u8(unit_res.find_job(e.job_code));
        e.gender = raw[kGenderAt];
        copy_text(e.person_name, raw + kPersonAt, kPersonWidth);
        e.campaign_flag = raw[kCampaignAt];
        e.free_play_flag = raw[kFreePlayAt];
        ++count;
    }
}

bool ModelHeadBodyRes::save() {
    char temp[300];
    // The new content is built in a second file that replaces the old one only when complete, so a
    // failed write leaves the previous file as it was.
    std::snprintf(temp, sizeof temp, "%s.tmp", kPath);
    plat::create_folder("USERDATA");
    plat::create_folder(kFolder);
    File file;
    if (!file.create(temp, false, false)) return false;
    // The count is stored low byte first, as load expects: 300 becomes 0x2C, 0x01.
    u8 header[kHeaderSize] = {'M', 'H', 'B', 'R', u8(kVersion), 0, u8(count & 0xFF), u8((count >> 8) & 0xFF)};
    bool ok = file.write(header, kHeaderSize);
    for (i32 i = 0; ok && i < count; ++i) {
        const HeadBodyEntry& e = entries[i];
        // Zeroed afresh for each entry, since put_text leaves the rest of a field untouched and
        // text from the previous entry would otherwise show through.
        u8 raw[kEntrySize] = {};
        put_text(raw, e.body_name, kNameWidth);
        put_text(raw + kHeadAt, e.head_name, kNameWidth);
        put_text(raw + kJobAt, e.job_code, kJobWidth);
        raw[kGenderAt] = e.gender;
        put_text(raw + kPersonAt, e.person_name, kPersonWidth);
        raw[kCampaignAt] = e.campaign_flag;
        raw[kFreePlayAt] = e.free_play_flag;
        ok = file.write(raw, kEntrySize);
    }
    // Closed before the rename, because Windows normally refuses to rename a file that is still
    // open.
    file.close();
    if (!ok || !plat::rename_file(temp, kPath, true)) {
        plat::delete_file(temp);
        return false;
    }
    return true;
}

void ModelHeadBodyRes::add(const char* body, const char* head, const char* person, i32 job, u8 campaign_flag,
                           u8 free_play_flag, u8 gender) {
    const i32 n = count + 1;
    // Growing may move the array, so pointers obtained from get do not survive this call, and the
    // text arguments must not point into the table.
    void* grown =
        entries ? MEM_RESIZE(entries, size_t(n) * sizeof(HeadBodyEntry)) : MEM_ALLOC(size_t(n) * sizeof(HeadBodyEntry));
    entries = static_cast<HeadBodyEntry*>(grown);
    HeadBodyEntry& e = entries[n - 1];
    // The added memory has no defined content. Clearing it also leaves job_code empty when the job
    // number is unknown.
    std::memset(&e, 0, sizeof e);
    e.number = i16(n);
    copy_cut(e.body_name, body, kNameWidth);
    copy_cut(e.head_name, head, kNameWidth);
    copy_cut(e.person_name, person, kPersonWidth);
    e.job = u8(job);
    if (const UnitJob* j = unit_res.job(job)) copy_cut(e.job_code, j->code, kJobWidth);
    // Job 2 gets no campaign flag here, whatever the caller passes; load, in contrast, takes the
    // flag as the file has it.
    e.campaign_flag = job == 2 ? 0 : campaign_flag;
    e.free_play_flag = free_play_flag;
    e.gender = gender;
    count = i16(n);
}

void ModelHeadBodyRes::remove(i32 n) {
    if (n < 1 || n > count) return;
    // With 5 entries, removing number 2 moves three entries down one place; removing number 5
    // moves none. The loop below then restores the numbering.
    std::memmove(&entries[n - 1], &entries[n], size_t(count - n) * sizeof(HeadBodyEntry));
    --count;
    for (i32 i = 0; i < count; ++i) entries[i].number = i16(i + 1);
    if (count == 0) {
        free_entries();
        plat::delete_file(kPath);
    }
}

bool ModelHeadBodyRes::contains(const char* body, const char* head, i32 job) const {
    // Person's name, gender and flags are not compared, so the same pair with the same job counts
    // as present whoever it is named after.
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(entries[i].body_name, body) && equal_ignoring_case(entries[i].head_name, head) &&
            entries[i].job == job)
            return true;
    return false;
}

bool ModelHeadBodyRes::name_in_use(i32 except, i32 part, const char* name) const {
    if (part != 1 && part != 2) return false;
    for (i32 i = 0; i < count; ++i) {
        // Numbers start at 1, so passing 0 leaves no entry out.
        if (entries[i].number == except) continue;
        if (equal_ignoring_case(part == 1 ? entries[i].head_name : entries[i].body_name, name)) return true;
    }
    return false;
}
