#pragma once
// The utility object: fixed-width dBASE text fields, trimming and comparing
// texts, numbers formatted for the interface, rounding and clamping, the
// engine's pseudo-random generator, the millisecond clock, file and folder
// tests, shifting and bisection over arrays in caller memory.
//
// Routines that return text hand out a buffer of their own, overwritten by
// the next call of the same routine. Spaces are the byte 0x20 only; case
// folding touches only the ASCII letters.
#include "engine/base/types.h"

class String;

struct Guid {
    u32 data1;
    u16 data2;
    u16 data3;
    u8 data4[8];
};

class Misc {
public:
    using Compare = int (*)(const void* key, const void* element);

    Misc() { init(); }

    void init();
    void lock() { locked = 1; }
    void unlock() { locked = 0; }
    bool is_locked() const { return locked != 0; }

    // Fixed-width fields: `width` bytes padded with trailing spaces, no terminator.
    void copy_field(char* dst, const char* field, i32 width);
    char* field_to_text(const char* field, i32 width);
    i32 field_to_int(const char* field, i32 width);
    float field_to_float(const char* field, i32 width);
    bool field_equals(const char* field, const char* text);
    i32 text_length(const char* text, i32 start, i32 count);

    // Terminated texts; positions are 1-based.
    void substr(char* dst, const char* text, i32 start, i32 length);
    i32 find_char(const char* text, char c, i32 start, i32 end);
    i32 find_text(const char* text, const char* sought, i32 start, i32 end);
    void rtrim(char* text);
    void ltrim(char* text);
    i32 collapse_spaces(char* text, i32 length);
    char lower_char(char c);
    char upper_char(char c);
    bool equal(const char* a, const char* b);
    bool equal_nocase(const char* a, const char* b);
    void cut_at_word(char* dst, const char* text, i32 n);
    i32 text_length_from(const char* text, i32 start, i32 count);
    void copy_rtrim(char* dst, const char* text);
    void copy_ltrim(char* dst, const char* text);
    void copy_first_word(char* dst, const char* text);
    void first_word(char* text);
    void spaces(char* dst, i32 n);
    void pad_field(char* text, i32 width, char stop);
    bool is_blank(const char* text, i32 length);
    i32 hash_text(const char* text, i32 length);
    bool is_name_char(char c);

    // Numbers to text. Styles: 1 plain with separators, 2 currency, 3 percent,
    // 4 no separators, 5 leading '-', 6 leading '-' or '+'.
    const char* format_number(i32 value, i32 style);
    const char* format_float(double value, i32 style);
    const String& format_ordinal(i32 n);
    const char* int_to_text(i32 n);
    const char* format_guid(const Guid& guid);
    const String& number_in_words(i32 n);

    // Rounding, clamping and arithmetic.
    i32 round(double x);
    float round_float(float x, i32 decimals, i32 mode);
    float round_cents(float x);
    double round_decimals(double x, i32 n);
    i32 clamp(i32 v, i32 lo, i32 hi);
    double clamp_float(double v, double lo, double hi);
    i32 sqrt_int(i32 n);
    i32 length2(i32 dx, i32 dy);
    i32 distance(i32 x1, i32 y1, i32 x2, i32 y2);
    i32 box_distance(i32 x1, i32 y1, i32 x2, i32 y2);
    i32 rect_distance(i32 left1, i32 top1, i32 right1, i32 bottom1, i32 left2, i32 top2, i32 right2, i32 bottom2);
    i32 mul_div(i32 a, i32 b, i32 c);
    u32 mul_div_unsigned(u32 a, u32 b, u32 c);
    u32 mul_div_round(u32 a, u32 b, u32 c);
    i32 mul_div_round_signed(i32 a, i32 b, i32 c);
    void fill_words(void* dst, u16 value, i32 count);
    // Fills `size` bytes except the `n` ranges given as int pairs {start, length}.
    void fill_except(void* base, u8 byte, i32 size, i32 n, ...);
    bool nearly_equal(float a, float b, float tolerance);
    i32 direction_distance(i32 dir1, i32 dir2);
    void heading_steps(i32 degrees, i32& dx, i32& dy);
    void set_bit(u32& word, i32 index);
    // Rows of {key, a, b}: column 1 or 2 of the first row whose key matches, 0 when none.
    i32 table_lookup(const i32 (*table)[3], i32 rows, i32 key, i32 column);

    // Random numbers.
    void randomize();
    void set_random_seed(i32 value) { seed = value; }
    i32 get_random_seed() const { return seed; }
    i32 random_raw();
    i32 random(i32 n);
    i32 random_range(i32 a, i32 b);
    float random_float(float a, float b);
    float random_unit();
    float random_fraction();
    i32 random_seed_step();
    void start_percent_roll();
    bool add_percent_roll(i32 k);

    // Time.
    u32 get_time_ms();
    void delay(double seconds);

    // Files and folders; paths are used as given, relative to the working folder.
    bool file_exists(const char* path);
    bool dir_exists(const char* path);
    i32 compare_file_time(const char* a, const char* b);
    void file_name_part(char* dst, const char* path);
    void change_extension(char* dst, const char* path, const char* extension);

    // Arrays of fixed-size elements in caller memory; positions are 1-based.
    void array_delete(void* base, i32 count, i32 size, i32 n);
    void array_insert(void* base, i32 count, i32 size, i32 n, const void* element);
    i32 bsearch(const void* key, const void* base, i32 count, i32 size, Compare compare, i32* insert_pos);
    i32 bsearch_range(const void* key, const void* base, i32 count, i32 size, Compare compare, i32* first, i32* last);

    // Offsets of a square spiral around the origin.
    void build_spiral_table();
    void spiral_step_calc(i32 n, i32& dx, i32& dy);
    void spiral_step(i32 n, i32 width, i32 height, i32& dx, i32& dy);

private:
    char scratch[121];
    u8 locked;
    i32 seed;
    i32 percent_threshold;
    i32 percent_sum;
};

extern Misc misc;
extern Misc entry_misc;
