/*
 * Hands out guarded memory blocks and keeps them in one doubly linked list from first to last. An
 * allocation gets a raw piece, fills in header and tail, then links it at the end; resizing builds
 * a new piece and puts it in the old one's place; releasing unlinks the block, wipes it and frees
 * it. Before a block is changed or measured its header, links and tail are checked, and damage is
 * reported through error. A header field may change only if seal follows, or the next check fails.
 * Pointers passed in must come from this allocator, because the header is read from the bytes
 * before them.
 */
#include "engine/base/mem.h"
#include "engine/base/mem_walk.h"

#include <cstdlib>
#include <cstring>
#include <sys/sysinfo.h>
#include <type_traits>

#include "engine/base/error.h"

// A block is one piece from the runtime allocator:
//   [prefix: full 64-bit links][32-byte header][data][4-byte tail guard]
// The header keeps the 32-bit layout of the format; its link fields hold the
// low 32 bits of the neighbours' header addresses and are covered by the
// header check, and the prefix holds the full addresses. A block is valid
// only when both agree, so damage to the prefix is caught like damage to the
// header. The prefix is 16 bytes, which keeps the data 16-byte aligned.

namespace {

constexpr u32 kMagic = 0x12345678;
constexpr u32 kTailMagic = 0x87654321;

struct BlockPrefix {
    MemHeader* next;
    MemHeader* previous;
};
// Two 8-byte pointers. With 4-byte pointers the data would start 8 + 32 = 40 bytes into the piece,
// which is not a multiple of 16.
static_assert(sizeof(BlockPrefix) == 16);

// 16 + 32 + 4 = 52 bytes, so a block of 100 bytes takes 152.
constexpr size_t kOverhead = sizeof(BlockPrefix) + sizeof(MemHeader) + sizeof(MemTail);

u32 low32(const void* p) { return u32(reinterpret_cast<uintptr_t>(p)); }

BlockPrefix* prefix_of(MemHeader* h) {
    return reinterpret_cast<BlockPrefix*>(reinterpret_cast<u8*>(h) - sizeof(BlockPrefix));
}
MemHeader* header_of(void* data) { return reinterpret_cast<MemHeader*>(static_cast<u8*>(data) - sizeof(MemHeader)); }
u8* data_of(MemHeader* h) { return reinterpret_cast<u8*>(h) + sizeof(MemHeader); }
// Found through the header's size, so the header must be validated before the tail is touched.
MemTail* tail_of(MemHeader* h) { return reinterpret_cast<MemTail*>(data_of(h) + h->size); }
void* piece_of(MemHeader* h) { return prefix_of(h); }

// Updates both copies of the link together and reseals; changing just one would make block_valid
// fail.
void set_next(MemHeader* h, MemHeader* next) {
    prefix_of(h)->next = next;
    h->next = low32(next);
    h->seal();
}
void set_previous(MemHeader* h, MemHeader* previous) {
    prefix_of(h)->previous = previous;
    h->previous = low32(previous);
    h->seal();
}

// The header is intact and its links agree with the prefix.
bool block_valid(MemHeader* h) {
    if (!h->is_valid()) return false;
    BlockPrefix* p = prefix_of(h);
    return h->next == low32(p->next) && h->previous == low32(p->previous);
}

// A negative size counts as a failed allocation instead of turning into a huge size_t. Only the
// prefix is set here; the caller must still initialise the header and tail.
MemHeader* make_piece(i32 size) {
    if (size < 0) return nullptr;
    void* piece = std::malloc(size_t(size) + kOverhead);
    if (!piece) return nullptr;
    auto* h = reinterpret_cast<MemHeader*>(static_cast<u8*>(piece) + sizeof(BlockPrefix));
    prefix_of(h)->next = nullptr;
    prefix_of(h)->previous = nullptr;
    return h;
}

void release_piece(MemHeader* h) {
    i32 size = h->size;
    // Size and tail are taken before the header is wiped, since the wipe turns the size into -1.
    MemTail* tail = tail_of(h);
    std::memset(data_of(h), 0xFF, size_t(size));
    tail->wipe();
    void* piece = piece_of(h);
    std::memset(piece, 0xFF, sizeof(BlockPrefix));
    h->wipe();
    std::free(piece);
}

// Reached when the out-of-memory report returns. _Exit skips destructors and exit handlers, which
// might allocate again.
[[noreturn]] void out_of_memory_under_report() { std::_Exit(-2); }

}  // namespace

namespace {

// Every header check runs this over 26 or 27 bytes, on every allocation and
// release: a byte at a time through a table rather than a bit at a time.
struct Crc8Table {
    u8 next[256];
    constexpr Crc8Table() : next{} {
        for (int byte = 0; byte < 256; ++byte) {
            u8 reg = u8(byte);
            // For byte 1, seven shifts give 0x80 and the eighth drops the top bit and applies
            // 0x4B, so next[1] is 0x4B. next[0] stays 0.
            for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80) ? u8((reg << 1) ^ 0x4B) : u8(reg << 1);
            next[byte] = reg;
        }
    }
};
constexpr Crc8Table kCrc8;

}  // namespace

u8 crc8(const void* data, size_t len) {
    const u8* bytes = static_cast<const u8*>(data);
    u8 reg = 0;
    // Running on over a stored checksum gives 0, because reg ^ reg is 0 and next[0] is 0; is_valid
    // relies on this.
    for (size_t i = 0; i < len; ++i) reg = kCrc8.next[reg ^ bytes[i]];
    return reg;
}

// Leaves the header unlinked and unsealed, so it is not valid until seal runs. The line is cut to
// 16 bits: 70000 is stored as 4464.
void MemHeader::init(i32 n, const char* f, int l) {
    front_magic = kMagic;
    next = 0;
    previous = 0;
    size = n;
    file = low32(f);
    line = u16(l);
    host_obj = 0;
    header_check = 0;
    address_check = 0;
    back_magic = kMagic;
}

void MemHeader::init_from(const MemHeader& old, i32 n, const char* f, int l) {
    // Read before init clears the field, so the host survives a resize.
    u32 host = old.host_obj;
    init(n, f, l);
    host_obj = host;
}

void MemHeader::seal() {
    header_check = crc8(this, 26);
    // Ties the header to the low byte of its address, so a header copied elsewhere usually fails.
    // A check of 0x3C at an address ending in 0x40 gives 0x83.
    address_check = u8(header_check ^ u8(reinterpret_cast<uintptr_t>(this)) ^ 0xFF);
}

bool MemHeader::is_valid() const {
    if (front_magic != kMagic || back_magic != kMagic) return false;
    if (address_check != u8(header_check ^ u8(reinterpret_cast<uintptr_t>(this)) ^ 0xFF)) return false;
    // Covers the 26 checked bytes plus the stored checksum, which gives 0 when they agree.
    return crc8(this, 27) == 0;
}

static_assert(std::is_trivially_copyable_v<MemHeader>, "MemHeader is cleared byte by byte");
void MemHeader::wipe() { std::memset(static_cast<void*>(this), 0xFF, sizeof(MemHeader)); }

void MemTail::init() {
    u32 v = kTailMagic;
    // The tail follows the data directly and may lie at an odd address, so it is copied bytewise
    // rather than written as a u32.
    std::memcpy(bytes, &v, 4);
}
bool MemTail::is_valid() const {
    u32 v;
    std::memcpy(&v, bytes, 4);
    return v == kTailMagic;
}
void MemTail::wipe() { std::memset(bytes, 0xFF, 4); }

// Only empties the list and releases nothing, so it must run while no block is live.
void Mem::init() {
    first = nullptr;
    last = nullptr;
}

void* Mem::alloc_block(i32 size, const char* file, int line, bool zero) {
    MemHeader* h = make_piece(size);
    if (!h) {
        error.mem_exhausted();
        out_of_memory_under_report();
    }
    ++made;
    h->init(size, file, line);
    std::memset(data_of(h), zero ? 0x00 : kNewBlockFill, size_t(size));
    MemTail* tail = tail_of(h);
    tail->init();
    tail->seal();

    // The new block's next link is already null in both header and prefix, so only the link back
    // is needed before it goes behind the last block.
    set_previous(h, last);
    if (last) {
        // The last block must have no successor, and an empty list no first block; anything else
        // means the list is corrupt.
        if (prefix_of(last)->next != nullptr) error.mem_exhausted();
        set_next(last, h);
    } else {
        if (first != nullptr) error.mem_exhausted();
        first = h;
    }
    last = h;
    h->seal();
    return data_of(h);
}

void* Mem::alloc(i32 size, const char* file, int line) { return alloc_block(size, file, line, false); }

void* Mem::alloc_zero(i32 size, const char* file, int line) { return alloc_block(size, file, line, true); }

void* Mem::resize(void* ptr, i32 size, const char* file, int line) {
    if (size == 0 && !ptr) return nullptr;
    if (size == 0) {
        del(ptr, file, line);
        return nullptr;
    }
    if (!ptr) return alloc(size, file, line);

    MemHeader* old = header_of(ptr);
    if (!block_valid(old)) {
        error.fatal("Mem::resize - Memory Underwritten, File name:%s, line no.:%d\n", file, line);
        return ptr;  // only reached inside another report: leave the block alone
    }
    if (!tail_of(old)->is_valid()) {
        error.fatal("Mem::resize - Memory Overwritten, File name:%s, line no.:%d\n", file, line);
        return ptr;
    }
    // An unchanged size keeps the block, along with the file and line of its earlier allocation.
    if (size == old->size) return ptr;

    // Any other size moves the block, even when shrinking, so older pointers into the data become
    // invalid.
    MemHeader* h = make_piece(size);
    if (!h) {
        error.mem_exhausted();
        out_of_memory_under_report();
    }
    ++made;
    h->init_from(*old, size, file, line);
    // Growing from 100 to 150 bytes copies 100 and leaves the last 50 unset; neither fill value is
    // applied here.
    std::memcpy(data_of(h), data_of(old), size_t(size < old->size ? size : old->size));
    MemTail* tail = tail_of(h);
    tail->init();
    tail->seal();

    MemHeader* prev = prefix_of(old)->previous;
    MemHeader* next = prefix_of(old)->next;
    set_previous(h, prev);
    set_next(h, next);
    if (prev) {
        // The neighbour is checked before set_next reseals it, since resealing would give a
        // damaged header a matching checksum.
        if (!block_valid(prev) || prefix_of(prev)->next != old) {
            error.fatal("Mem::resize - previous memory pointer not found.\nFile name : %s, line no. : %d \n", file,
                        line);
            return ptr;
        }
        set_next(prev, h);
    } else {
        if (first != old) {
            error.fatal("Mem::resize - first memory pointer not found.\nFile name : %s, line no. : %d \n", file, line);
            return ptr;
        }
        first = h;
    }
    if (next) {
        if (!block_valid(next) || prefix_of(next)->previous != old) {
            error.fatal("Mem::resize - next memory pointer not found.\nFile name : %s, line no. : %d \n", file, line);
            return ptr;
        }
        set_previous(next, h);
    } else {
        if (last != old) {
            error.fatal("Mem::resize - last memory pointer not found.\nFile name : %s, line no. : %d \n", file, line);
            return ptr;
        }
        last = h;
    }
    h->seal();
    // Released last, once neither the neighbours nor first and last refer to it.
    release_piece(old);
    return data_of(h);
}

void* Mem::resize_keep(void* ptr, i32 keep, i32 size, const char* file, int line) {
    // The bytes to keep are copied by the resize itself whenever the block
    // moves; the scratch copy of the original guarded against growing in
    // place, which never happens here.
    (void)keep;
    return resize(ptr, size, file, line);
}

void Mem::del(void* ptr, const char* file, int line) {
    if (!ptr) {
        error.fatal("Mem::del - Free value not found, File name:%s, line no.:%d\n", file, line);
        return;
    }
    MemHeader* h = header_of(ptr);
    if (!block_valid(h)) {
        error.fatal("Mem::del - Memory Underwritten, File name:%s, line no.:%d\n", file, line);
        return;
    }
    if (!tail_of(h)->is_valid()) {
        error.fatal("Mem::del - Memory Overwritten, File name:%s, line no.:%d\n", file, line);
        return;
    }
    MemHeader* prev = prefix_of(h)->previous;
    MemHeader* next = prefix_of(h)->next;
    // Both neighbours are checked before either is changed, so a failed check leaves the list as
    // it was.
    if (prev && (!block_valid(prev) || prefix_of(prev)->next != h)) {
        error.fatal("Mem::del - Free value not found, File name:%s, line no.:%d\n", file, line);
        return;
    }
    if (next && (!block_valid(next) || prefix_of(next)->previous != h)) {
        error.fatal("Mem::del - Free value not found, File name:%s, line no.:%d\n", file, line);
        return;
    }
    // Removing B from A, B, C joins A and C; removing the only block sets first and last to null.
    if (prev)
        set_next(prev, next);
    else
        first = next;
    if (next)
        set_previous(next, prev);
    else
        last = prev;
    release_piece(h);
}

// Gives the size asked for, without the 52 bytes of overhead.
i32 Mem::get_mem_size(void* ptr) {
    if (!ptr || !block_valid(header_of(ptr)) || !tail_of(header_of(ptr))->is_valid()) {
        error.fatal("Error: Mem::get_mem_size().");
        return 0;
    }
    return header_of(ptr)->size;
}

void Mem::set_host_obj(void* ptr, void* host, const char* file, int line) {
    if (!ptr) return;
    MemHeader* h = header_of(ptr);
    if (!block_valid(h)) {
        error.fatal("Mem::set_host_obj - Memory Underwritten, File name:%s, line no.:%d\n", file, line);
        return;
    }
    if (!tail_of(h)->is_valid()) {
        error.fatal("Mem::set_host_obj - Memory Overwritten, File name:%s, line no.:%d\n", file, line);
        return;
    }
    // Only the low half of the host's address is kept, so it can be compared but not followed. The
    // field lies within the checksummed bytes, hence the reseal.
    h->host_obj = low32(host);
    h->seal();
}

i32 Mem::get_free_phys() {
    struct sysinfo info;
    if (sysinfo(&info) != 0) return 0;
    // freeram counts units of mem_unit bytes. The product is capped to fit i32, so 8 GB free
    // reports 2147483647; a failed query gives 0.
    u64 bytes = u64(info.freeram) * info.mem_unit;
    return bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : i32(bytes);
}

// Follows the prefix because the header's link holds only half the address. The block must be live
// and not null.
MemHeader* next_mem_block(MemHeader* h) { return prefix_of(h)->next; }

i32 Mem::block_count() const {
    i32 n = 0;
    for (MemHeader* h = first; h; h = prefix_of(h)->next) ++n;
    return n;
}
