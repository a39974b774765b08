#include "engine/base/dyn_array.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

static_assert(std::endian::native == std::endian::little, "elements and free lists are saved as they lie in memory");

namespace {

// Whether the file still holds a block of n bytes (with its length prefix in
// record-header mode). A truncated or damaged file must not be read into
// memory as if the missing bytes were there.
bool has_block(File& file, i64 n) {
    i64 left = i64(file.size()) - i64(file.tell());
    return left >= n + (file.record_header ? 2 : 0);
}

bool has_raw(File& file, i64 n) { return i64(file.size()) - i64(file.tell()) >= n; }

}  // namespace

// ---------------------------------------------------------------- DynArray

void DynArray::init(i32 element_size, i32 step, i32 initial_capacity) {
    if (body) MEM_DEL(body);
    body = nullptr;
    elem_size = element_size;
    grow_step = step;
    capacity = initial_capacity > 0 ? initial_capacity : 0;
    current = 0;
    count = 0;
    sort_key_offset = -1;
    if (capacity > 0) body = static_cast<u8*>(MEM_ALLOC(body_bytes(capacity, elem_size)));
}

void DynArray::swap(DynArray& other) {
    std::swap(capacity, other.capacity);
    std::swap(grow_step, other.grow_step);
    std::swap(current, other.current);
    std::swap(count, other.count);
    std::swap(elem_size, other.elem_size);
    std::swap(sort_key_offset, other.sort_key_offset);
    std::swap(sort_key_type, other.sort_key_type);
    std::swap(body, other.body);
}

void DynArray::release() {
    if (body) MEM_DEL(body);
    body = nullptr;
    capacity = 0;
    count = 0;
    current = 0;
}

// The bytes of `n` elements, multiplied in 64 bits: a count and an element
// size whose product leaves the 32-bit sizes of the allocator is a fault to
// report, not a small block to write past.
i32 DynArray::body_bytes(i64 n, i64 size) {
    const i64 bytes = n * size;
    if (bytes > INT_MAX)
        error.fatal("An array of %lld elements of %lld bytes is too large.", static_cast<long long>(n),
                    static_cast<long long>(size));
    return i32(bytes);
}

// Elements beyond a smaller capacity are gone, so the count and the cursor
// are cut to it rather than left pointing past the body.
void DynArray::set_capacity(i32 n) {
    if (n < 0) n = 0;
    // Growing into room a remove gave up (see remove) takes no new block.
    const bool fits = body && n > capacity && i64(n) * elem_size <= mem.get_mem_size(body);
    if (!fits) body = static_cast<u8*>(MEM_RESIZE(body, body_bytes(n, elem_size)));
    capacity = n;
    if (count > n) count = n;
    if (current > n) current = n;
}

void DynArray::reserve_block(i32 n) {
    if (n <= capacity) return;
    // The capacity the steps reach once n elements are in.
    const i32 step = grow_step > 0 ? grow_step : 1;
    const i64 reached = capacity + (i64(n) - capacity + step - 1) / step * step;
    if (body && reached * elem_size <= mem.get_mem_size(body)) return;
    body = static_cast<u8*>(MEM_RESIZE(body, body_bytes(reached, elem_size)));
}

void DynArray::put(i32 n, const void* element) {
    if (element)
        std::memmove(at(n), element, size_t(elem_size));
    else
        std::memset(at(n), 0, size_t(elem_size));
}

// A grow step of 0 would leave no room for the element being added.
void DynArray::grow_to(i32 needed) {
    const i64 n = i64(capacity) + (grow_step > 0 ? grow_step : 1);
    set_capacity(i32(n < needed ? needed : n > INT_MAX ? INT_MAX : n));
}

namespace {

// An element given from inside the array itself is copied out first: the
// body may move or shift before the element is stored.
const void* stage(const DynArray& array, const void* element, std::vector<u8>& copy) {
    const u8* p = static_cast<const u8*>(element);
    if (!p || !array.body || p < array.body || p >= array.body + size_t(array.capacity) * size_t(array.elem_size))
        return element;
    copy.assign(p, p + array.elem_size);
    return copy.data();
}

}  // namespace

i32 DynArray::append(const void* element) {
    std::vector<u8> copy;
    element = stage(*this, element, copy);
    ++count;
    current = count;
    if (count > capacity) grow_to(count);
    put(current, element);
    return current;
}

i32 DynArray::append_zeroed(i32 n) {
    if (n <= 0) return 0;
    i32 first_new = count + 1;
    count += n;
    if (count > capacity) set_capacity(count + (grow_step > 0 ? grow_step : 0));
    std::memset(at(first_new), 0, size_t(n) * size_t(elem_size));
    current = first_new;
    return current;
}

i32 DynArray::append_unique(const void* element) {
    for (i32 i = 1; i <= count; ++i) {
        const u8* e = at(i);
        bool same = true;
        if (element) {
            same = std::memcmp(e, element, size_t(elem_size)) == 0;
        } else {
            for (i32 k = 0; k < elem_size && same; ++k) same = e[k] == 0;
        }
        if (same) {
            current = i;
            return i;
        }
    }
    return append(element);
}

// Without a valid current element there is no place to insert before, so the
// element is appended instead of being written outside the array.
i32 DynArray::insert(const void* element) {
    if (count == 0 || current < 1 || current > count) return append(element);
    return insert_at(current, element);
}

i32 DynArray::insert_at(i32 n, const void* element) {
    if (n < 0) n = current;
    if (count == 0 || n > count) return append(element);
    if (n < 1) n = 1;
    std::vector<u8> copy;
    element = stage(*this, element, copy);
    ++count;
    if (count > capacity) grow_to(count);
    std::memmove(at(n + 1), at(n), size_t(count - n) * size_t(elem_size));
    put(n, element);
    current = n;
    return n;
}

void DynArray::update(const void* element, i32 n) {
    if (n < 0) n = current;
    if (n < 1 || n > count) return;
    put(n, element);
}

void DynArray::remove(i32 n) {
    if (n < 0) n = current;
    if (n < 1 || n > count) return;
    std::memmove(at(n), at(n + 1), size_t(count - n) * size_t(elem_size));
    --count;
    if (current > count) current = count;
    // The capacity drops by a step, as saved games record it, but the block
    // keeps its room: a list that empties and fills again all day (the
    // walkers of a city, the visitors waiting at an emitter) would otherwise
    // take a new block at each step on the way back up.
    if (count < capacity - 2 * grow_step) capacity -= grow_step;
}

void DynArray::get_current(void* buffer) const {
    if (!buffer || current < 1 || current > count) return;
    std::memcpy(buffer, at(current), size_t(elem_size));
}

void DynArray::sort(Compare compare) {
    if (count > 1) std::qsort(body, size_t(count), size_t(elem_size), compare);
}

void DynArray::clear(bool shrink) {
    count = 0;
    current = 0;
    if (shrink && capacity != grow_step) set_capacity(grow_step);
}

i32 DynArray::saved_cursor() const { return current >= 0 && current <= count ? current : count >= 1 ? 1 : count; }

void DynArray::record_image(u8 (&record)[kRecordBytes], i32 saved_size) const {
    put32(record + 0, capacity);
    put32(record + 4, grow_step);
    put32(record + 8, saved_cursor());
    put32(record + 12, count);
    put32(record + 16, saved_size);
    put32(record + 20, sort_key_offset);
    put32(record + 24, sort_key_type);
    // The body's address means nothing to a reader; 0 keeps saves reproducible.
    put32(record + 28, 0);
}

bool DynArray::write_file(File& file) const {
    u8 record[kRecordBytes];
    record_image(record, elem_size);
    if (!file.write(record, kRecordBytes)) return false;
    if (count > 0 && !file.write(body, count * elem_size)) return false;
    return true;
}

// The record is checked before the array is touched: a record that cannot
// describe an array (negative sizes, more elements than room, room for more
// than kMaxLoadedBody bytes, another element size than this array's,
// elements the file does not hold) makes the read fail with the array
// unchanged. The room is allocated as saved, so a damaged capacity must not
// be able to ask for gigabytes.
bool DynArray::read_body(File& file) {
    u8 record[kRecordBytes];
    if (!has_block(file, kRecordBytes)) return false;
    if (!file.read(record, kRecordBytes)) return false;
    i32 f_capacity = get32(record + 0);
    i32 f_grow = get32(record + 4);
    i32 f_count = get32(record + 12);
    i32 f_size = get32(record + 16);
    if (f_capacity < 0 || f_count < 0 || f_count > f_capacity || f_grow < 0 || f_size < 0) return false;
    if (f_capacity > 0 && f_size == 0) return false;
    // The grow step is room too: clear(true) and free_all take it as the
    // capacity, so a huge one would ask for gigabytes as late as that.
    if (i64(f_capacity) * f_size > kMaxLoadedBody || i64(f_grow) * f_size > kMaxLoadedBody) return false;
    if (elem_size != 0 && f_size != elem_size) return false;
    i64 element_bytes = i64(f_count) * f_size;
    if (element_bytes > 0 && !has_block(file, element_bytes)) return false;

    capacity = f_capacity;
    grow_step = f_grow;
    count = f_count;
    elem_size = f_size;
    sort_key_offset = get32(record + 20);
    sort_key_type = get32(record + 24);
    // The cursor comes back where it stood, so that a save made right after
    // a load is the save that was loaded; one outside the array (a damaged
    // file) is the first element, as a fresh array's would be.
    const i32 f_current = get32(record + 8);
    current = f_current >= 0 && f_current <= count ? f_current : count >= 1 ? 1 : count;
    body = static_cast<u8*>(MEM_RESIZE(body, body_bytes(capacity, elem_size)));
    if (element_bytes > 0 && !file.read(body, i32(element_bytes))) return false;
    return true;
}

bool DynArray::read_file(File& file) { return read_body(file); }

i32 DynArray::find(const void* key) {
    for (i32 i = 1; i <= count; ++i) {
        if (std::memcmp(at(i), key, size_t(elem_size)) == 0) {
            current = i;
            return i;
        }
    }
    current = count + 1;
    return 0;
}

// The search walks the cursor over the elements; it stays on a hit unless
// asked to keep its place, and goes back to where it was after a miss.
i32 DynArray::find_field(const void* value, i32 field_offset, char type, bool keep_current) {
    i32 old = current;
    for (i32 i = 1; i <= count; ++i) {
        current = i;
        if (match_field(value, field_offset, type)) {
            if (keep_current) current = old;
            return i;
        }
    }
    current = old;
    return 0;
}

bool DynArray::match_field(const void* value, i32 field_offset, char type) const {
    if (current < 1 || current > count || !value || field_offset < 0) return false;
    i32 room = elem_size - field_offset;
    const u8* field = at(current) + field_offset;
    switch (type) {
    case 'C': {
        // A fixed-width text: it may fill the field without a terminator.
        const char* text = static_cast<const char*>(value);
        i32 n = i32(std::strlen(text));
        if (n > room || std::memcmp(field, text, size_t(n)) != 0) return false;
        return n == room || field[n] == 0 || field[n] == ' ';
    }
    case 'P': {
        if (room < i32(sizeof(char*))) return false;
        const char* stored;
        std::memcpy(&stored, field, sizeof stored);
        if (stored == value) return true;
        return stored && misc.field_equals(stored, static_cast<const char*>(value));
    }
    case 'c': return room >= 1 && field[0] == *static_cast<const u8*>(value);
    case 'i': {
        if (room < 4) return false;
        i32 a, b;
        std::memcpy(&a, field, 4);
        std::memcpy(&b, value, 4);
        return a == b;
    }
    case 'd': {
        if (room < 8) return false;
        double a, b;
        std::memcpy(&a, field, 8);
        std::memcpy(&b, value, 8);
        return !std::isnan(a) && !std::isnan(b) && a == b;
    }
    default: return false;
    }
}

void DynArray::free_fields(void* element, const i32* offsets) {
    if (!element || !offsets) return;
    u8* e = static_cast<u8*>(element);
    for (i32 k = 1; k <= offsets[0]; ++k) {
        i32 off = offsets[k];
        if (off < 0 || off + i32(sizeof(void*)) > elem_size) continue;
        void* p;
        std::memcpy(&p, e + off, sizeof p);
        if (!p) continue;
        MEM_DEL(p);
        p = nullptr;
        std::memcpy(e + off, &p, sizeof p);
    }
}

void DynArray::free_all(const i32* offsets) {
    for (i32 i = 1; i <= count; ++i) free_fields(at(i), offsets);
    count = 0;
    current = 0;
    set_capacity(grow_step);
}

i32 DynArray::insert_by_compare(const void* element, Compare compare) {
    if (count == 0) return append(element);
    int c = compare(element, at(1));
    if (c == 0) return 0;
    if (c < 0) return insert_at(1, element);
    c = compare(element, at(count));
    if (c == 0) return 0;
    if (c > 0) return append(element);
    i32 lo = 1, hi = count;
    while (hi - lo > 1) {
        i32 mid = (lo + hi) / 2;
        c = compare(element, at(mid));
        if (c == 0) return 0;
        if (c < 0)
            hi = mid;
        else
            lo = mid;
    }
    return insert_at(hi, element);
}

void DynArray::set_sort_key(i32 offset, i32 type) {
    sort_key_offset = offset;
    sort_key_type = type;
}

i32 DynArray::insert_sorted(const void* element) {
    i32 width = 0;
    switch (sort_key_type) {
    case KEY_I32: width = 4; break;
    case KEY_I16: width = 2; break;
    case KEY_I8: width = 1; break;
    case KEY_TEXT_POINTER: width = i32(sizeof(char*)); break;
    case KEY_TEXT: width = 1; break;
    default: break;
    }
    if (!element || width == 0 || sort_key_offset < 0 || sort_key_offset + width > elem_size) return append(element);

    const i32 off = sort_key_offset;
    const size_t text_room = size_t(elem_size - off);
    auto compare = [&](const u8* a, const u8* b) -> int {
        switch (sort_key_type) {
        case KEY_I32: {
            i32 x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case KEY_I16: {
            i16 x, y;
            std::memcpy(&x, a, 2);
            std::memcpy(&y, b, 2);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case KEY_I8: return i8(a[0]) < i8(b[0]) ? -1 : (i8(a[0]) > i8(b[0]) ? 1 : 0);
        case KEY_TEXT_POINTER: {
            const char *x, *y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return std::strcmp(x ? x : "", y ? y : "");
        }
        default: return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), text_room);
        }
    };
    const u8* key = static_cast<const u8*>(element) + off;
    i32 lo = 1, hi = count + 1;
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (compare(at(mid) + off, key) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return insert_at(lo, element);
}

// ---------------------------------------------------------------- DynArrayB

DynArrayB::~DynArrayB() { drop_free_list(); }

// The slots' bits go with the list they index.
void DynArrayB::drop_free_list() {
    if (free_list) MEM_DEL(free_list);
    free_list = nullptr;
    free_capacity = 0;
    first = 0;
    end = 0;
    if (free_bits) MEM_DEL(free_bits);
    free_bits = nullptr;
    free_bit_count = 0;
}

void DynArrayB::mark_free(i32 n, bool free) {
    if (n >= free_bit_count) {
        if (!free) return;
        i32 bits = free_bit_count > 0 ? free_bit_count : 64;
        while (bits <= n) bits *= 2;
        free_bits = static_cast<u8*>(MEM_RESIZE(free_bits, bits / 8));
        std::memset(free_bits + free_bit_count / 8, 0, size_t(bits - free_bit_count) / 8);
        free_bit_count = bits;
    }
    if (free)
        free_bits[n >> 3] |= u8(1u << (n & 7));
    else
        free_bits[n >> 3] &= u8(~(1u << (n & 7)));
}

void DynArrayB::reserve_free(i32 slots) {
    if (slots <= 0) return;
    if (free_capacity < 2 * slots) {
        free_list = static_cast<FreeEntry*>(MEM_RESIZE(free_list, 2 * slots * i32(sizeof(FreeEntry))));
        free_capacity = 2 * slots;
    }
    if (free_bit_count <= slots) {
        i32 bits = free_bit_count > 0 ? free_bit_count : 64;
        while (bits <= slots) bits *= 2;
        free_bits = static_cast<u8*>(MEM_RESIZE(free_bits, bits / 8));
        std::memset(free_bits + free_bit_count / 8, 0, size_t(bits - free_bit_count) / 8);
        free_bit_count = bits;
    }
}

// Entries taken from the front leave room there; the list is moved down
// only when that room is at least half of it, and doubles otherwise, so
// that each entry is moved or copied a bounded number of times.
void DynArrayB::make_free_room() {
    if (end < free_capacity) return;
    if (first > 0 && first * 2 >= free_capacity) {
        std::memmove(free_list, free_list + first, size_t(end - first) * sizeof(FreeEntry));
        end -= first;
        first = 0;
        return;
    }
    i32 step = grow_step > 0 ? grow_step : 1;
    i32 n = free_capacity * 2 > free_capacity + step ? free_capacity * 2 : free_capacity + step;
    free_list = static_cast<FreeEntry*>(MEM_RESIZE(free_list, body_bytes(n, i64(sizeof(FreeEntry)))));
    free_capacity = n;
}

void DynArrayB::init(i32 element_size, i32 step, i32 delay, i32 initial_capacity) {
    DynArray::init(element_size, step, initial_capacity);
    drop_free_list();
    reuse_delay = delay;
    clock_kind = CLOCK_NONE;
    clock_source = nullptr;
}

i32 DynArrayB::clock_now() const {
    switch (clock_kind) {
    case CLOCK_INT: return *static_cast<const i32*>(clock_source);
    case CLOCK_UINT: return i32(*static_cast<const u32*>(clock_source));
    case CLOCK_FUNC: return reinterpret_cast<i32 (*)()>(clock_source)();
    case CLOCK_FUNC_UINT: return i32(reinterpret_cast<u32 (*)()>(clock_source)());
    default: return 0;
    }
}

i32 DynArrayB::add(const void* element) {
    i32 slot = 0;
    if (first < end) {
        if (reuse_delay != 0 && clock_kind != CLOCK_NONE) {
            const FreeEntry& oldest = free_list[first];
            u32 age = u32(clock_now()) - u32(oldest.time);
            bool unsigned_clock = clock_kind == CLOCK_UINT || clock_kind == CLOCK_FUNC_UINT;
            bool old_enough = unsigned_clock ? age >= u32(reuse_delay) : i32(age) >= reuse_delay;
            if (old_enough) {
                slot = oldest.slot;
                ++first;
            }
        } else {
            --end;
            slot = free_list[end].slot;
        }
    }
    if (slot != 0) mark_free(slot, false);
    std::vector<u8> copy;
    element = stage(*this, element, copy);
    if (slot == 0) slot = ++count;
    current = slot;
    if (count > capacity) grow_to(count);
    put(current, element);
    return current;
}

// A slot already on the free list is not freed again: handing it out twice
// would give two objects the same id.
void DynArrayB::remove(i32 n) {
    if (n < 0) n = current;
    if (n < 1 || n > count || is_free(n)) return;
    make_free_room();
    // Without a clock nothing reads the time; 0 keeps saves reproducible.
    free_list[end++] = FreeEntry{n, clock_kind != CLOCK_NONE ? clock_now() : 0};
    mark_free(n, true);
    std::memset(at(n), 0, size_t(elem_size));
}

void DynArrayB::clear(bool shrink) {
    DynArray::clear(shrink);
    drop_free_list();
}

bool DynArrayB::write_free_list(File& file) const {
    i32 n = end - first;
    if (!file.write_long(n)) return false;
    if (n > 0 && !file.write(free_list + first, n * i32(sizeof(FreeEntry)))) return false;
    return true;
}

// Every stored slot must lie inside the array and appear once; a damaged
// list would otherwise hand out slots outside the body, or one id twice.
bool DynArrayB::read_free_list(File& file) {
    if (!has_raw(file, 4)) return false;
    i32 n = file.read_long();
    drop_free_list();
    if (n < 0) return false;
    // An empty list writes no block, so none need follow (it may end the file).
    if (n == 0) return true;
    if (!has_block(file, i64(n) * i32(sizeof(FreeEntry)))) return false;
    free_list = static_cast<FreeEntry*>(MEM_ALLOC(n * i32(sizeof(FreeEntry))));
    free_capacity = n;
    if (!file.read(free_list, n * i32(sizeof(FreeEntry)))) {
        drop_free_list();
        return false;
    }
    for (i32 i = 0; i < n; ++i) {
        i32 slot = free_list[i].slot;
        if (slot < 1 || slot > count || is_free(slot)) {
            drop_free_list();
            return false;
        }
        mark_free(slot, true);
    }
    end = n;
    return true;
}

bool DynArrayB::write_file(File& file) const { return DynArray::write_file(file) && write_free_list(file); }

bool DynArrayB::read_file(File& file) {
    if (!read_body(file)) return false;
    return read_free_list(file);
}

void DynArrayB::set_clock_int(i32* source) {
    clock_kind = source ? CLOCK_INT : CLOCK_NONE;
    clock_source = source;
}

void DynArrayB::set_clock_uint(u32* source) {
    clock_kind = source ? CLOCK_UINT : CLOCK_NONE;
    clock_source = source;
}

void DynArrayB::set_clock_func(i32 (*source)()) {
    clock_kind = source ? CLOCK_FUNC : CLOCK_NONE;
    clock_source = reinterpret_cast<void*>(source);
}

void DynArrayB::set_clock_func_arg(u32 (*source)()) {
    clock_kind = source ? CLOCK_FUNC_UINT : CLOCK_NONE;
    clock_source = reinterpret_cast<void*>(source);
}

i32 DynArrayB::count_freed_below(i32 n) const {
    i32 below = 0;
    for (i32 i = first; i < end; ++i)
        if (free_list[i].slot < n) ++below;
    return n - below;
}

bool DynArrayB::write_pointers(File& file, i32 object_size) const {
    if (elem_size != i32(sizeof(void*))) return false;
    if (!file.write_long(count)) return false;
    for (i32 i = 1; i <= count; ++i) {
        void* object;
        std::memcpy(&object, at(i), sizeof object);
        if (!object) {
            if (!file.write_short(0)) return false;
        } else if (!file.write_short(1) || !file.write(object, object_size)) {
            return false;
        }
    }
    return write_free_list(file);
}

// The array is emptied first so that the objects take their saved slots.
bool DynArrayB::read_pointers(File& file, i32 object_size, Create create) {
    if (elem_size != i32(sizeof(void*)) || !create || object_size < 0) return false;
    clear(false);
    if (!has_raw(file, 4)) return false;
    i32 n = file.read_long();
    if (n < 0 || !has_raw(file, i64(n) * 2)) return false;
    for (i32 i = 1; i <= n; ++i) {
        if (!has_raw(file, 2)) return false;
        i16 flag = file.read_short();
        if (flag == 0) {
            append(nullptr);
            continue;
        }
        if (flag != 1) return false;
        void* object = create(*this);
        void* stored = nullptr;
        if (count == i) std::memcpy(&stored, at(i), sizeof stored);
        if (!object || stored != object) return false;
        if (!has_block(file, object_size) || !file.read(object, object_size)) return false;
    }
    for (i32 i = count; i >= 1; --i) {
        void* object;
        std::memcpy(&object, at(i), sizeof object);
        if (!object) remove(i);
    }
    return read_free_list(file);
}
