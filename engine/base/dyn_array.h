#pragma once
// Growable arrays of fixed-size elements addressed by 1-based index, with a
// cursor on the current element. Elements are plain bytes: they are copied
// with byte copies and never constructed or destroyed.
//
// `DynArrayB` never shifts its elements: removing one zeroes its slot and
// keeps the index on a free list for a later addition, so that indices can
// serve as ids. Removing and reusing a slot cost the same however many
// slots are free: a bit per slot says whether it is on the list, and the
// list grows by doubling. Both are saved as the 32-byte record of the 32-bit layout
// followed by the elements (and, for `DynArrayB`, the free list).
#include "engine/base/types.h"

class File;

class DynArray {
public:
    using Compare = int (*)(const void* a, const void* b);

    // Sort key types of `set_sort_key` / `insert_sorted`.
    enum : i32 { KEY_I32 = 1, KEY_I16 = 2, KEY_I8 = 3, KEY_TEXT_POINTER = 4, KEY_TEXT = 5 };

    static constexpr i32 kRecordBytes = 32;
    // The most room a loaded array may ask for, far above any array a saved
    // game holds.
    static constexpr i64 kMaxLoadedBody = i64(64) << 20;

    DynArray() = default;
    ~DynArray() { release(); }
    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    void init(i32 element_size, i32 grow_step, i32 initial_capacity);
    void release();
    void set_capacity(i32 n);
    // The bytes of `n` elements of `size` bytes; a fatal report when they
    // pass the allocator's 32-bit sizes.
    static i32 body_bytes(i64 n, i64 size);
    // Makes the body's block hold `n` elements and leaves the capacity
    // (which saved games record) as it is: the list grows up to n later
    // without a new block, and saves what it would have saved.
    void reserve_block(i32 n);
    // Trades contents and storage with another array: storage handed on to
    // a later owner, where freeing and taking it again would allocate.
    void swap(DynArray& other);

    // Element n (1..count; below 0 the current one), null outside the array.
    // Inline: the per-tick lookups of cars, cities and list ids go through it.
    void* get(i32 n) const {
        if (n < 0) n = current;
        if (n < 1 || n > count) return nullptr;
        return at(n);
    }

    // Each returns the index of the element it placed, which becomes current.
    i32 append(const void* element);
    i32 append_zeroed(i32 n);
    i32 append_unique(const void* element);
    i32 insert(const void* element);
    i32 insert_at(i32 n, const void* element);

    void update(const void* element, i32 n);
    void remove(i32 n);
    void get_current(void* buffer) const;
    void sort(Compare compare);
    void clear(bool shrink);

    bool write_file(File& file) const;
    bool read_file(File& file);
    // The cursor as saved: the current element, or the first when the
    // cursor stands outside the array, which a load could not restore.
    i32 saved_cursor() const;
    // The 32-byte record a save writes before the elements, naming
    // `saved_size` as the element size (an array whose elements are saved
    // smaller than they are kept names the saved one).
    void record_image(u8 (&record)[kRecordBytes], i32 saved_size) const;

    i32 find(const void* key);
    // Type letters: 'C' text in the element, 'P' text pointer in the element,
    // 'c' one character, 'i' i32, 'd' double.
    i32 find_field(const void* value, i32 field_offset, char type, bool keep_current);
    bool match_field(const void* value, i32 field_offset, char type) const;
    // The table lists its own count first, then byte offsets of pointer fields.
    void free_fields(void* element, const i32* offsets);
    void free_all(const i32* offsets);
    // Three-way comparison of the new element with a stored one; 0 when an
    // equal element exists (nothing is inserted).
    i32 insert_by_compare(const void* element, Compare compare);
    void set_sort_key(i32 offset, i32 type);
    // Inserts behind the last element whose sort key is not greater; appends
    // when no sort key is set.
    i32 insert_sorted(const void* element);

    i32 capacity = 0;
    i32 grow_step = 0;
    i32 current = 0;
    i32 count = 0;
    i32 elem_size = 0;
    i32 sort_key_offset = -1;
    i32 sort_key_type = 0;
    u8* body = nullptr;

protected:
    u8* at(i32 n) const { return body + size_t(n - 1) * size_t(elem_size); }
    void put(i32 n, const void* element);
    // Grows the body so that `needed` elements fit, by at least one step.
    void grow_to(i32 needed);
    // The 32-byte record and the elements.
    bool read_body(File& file);
};

class DynArrayB : public DynArray {
public:
    enum : u8 { CLOCK_NONE = 0, CLOCK_INT = 1, CLOCK_UINT = 2, CLOCK_FUNC = 5, CLOCK_FUNC_UINT = 6 };

    struct FreeEntry {
        i32 slot;
        i32 time;
    };
    static_assert(sizeof(FreeEntry) == 8, "free-list entries are saved as two i32");

    // Makes one object of a pointer array, adds its pointer to the array and
    // returns it.
    using Create = void* (*)(DynArrayB& array);

    DynArrayB() = default;
    ~DynArrayB();

    void init(i32 element_size, i32 grow_step, i32 reuse_delay, i32 initial_capacity);
    // Returns the index of the slot used, which becomes current.
    i32 add(const void* element);
    void remove(i32 n);
    void clear(bool shrink);

    bool write_free_list(File& file) const;
    bool read_free_list(File& file);
    bool write_file(File& file) const;
    bool read_file(File& file);

    void set_clock_int(i32* source);
    void set_clock_uint(u32* source);
    void set_clock_func(i32 (*source)());
    void set_clock_func_arg(u32 (*source)());
    i32 count_freed_below(i32 n) const;
    // For arrays of object pointers: the objects themselves are saved.
    bool write_pointers(File& file, i32 object_size) const;
    bool read_pointers(File& file, i32 object_size, Create create);

    // Room for the free-list entries and marks of `slots` slots freed at
    // once, made now rather than when as many first come free in a running
    // loop: twice the entries, as the list moves down only once half of it
    // has been taken from the front.
    void reserve_free(i32 slots);
    i32 free_count() const { return end - first; }
    const FreeEntry& free_entry(i32 i) const { return free_list[first + i]; }

    FreeEntry* free_list = nullptr;
    i32 free_capacity = 0;
    i32 first = 0;
    i32 end = 0;
    i32 reuse_delay = 0;
    u8 clock_kind = CLOCK_NONE;
    void* clock_source = nullptr;

    // Whether slot n waits on the free list.
    bool is_free(i32 n) const { return n >= 1 && n < free_bit_count && (free_bits[n >> 3] >> (n & 7) & 1); }

private:
    i32 clock_now() const;
    void drop_free_list();
    void mark_free(i32 n, bool free);
    // Room for one more entry at the end of the free list.
    void make_free_room();

    // One bit per slot (bit n for slot n) of those on the free list.
    u8* free_bits = nullptr;
    i32 free_bit_count = 0;
};
