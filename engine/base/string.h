#pragma once
// A text of at most 400 characters in 401 bytes of its own. It never
// allocates: whatever does not fit is cut, and every write leaves it
// terminated.
#include "engine/base/types.h"

class String {
public:
    static constexpr i32 kMaxLength = 400;

    String() { init(); }

    void init();
    void init_with(const char* text);
    void assign(const char* text);
    void copy_from(const String& other);
    void assign_from(const String& other);
    void append(const char* text);
    void add(const char* text);
    void append_char(char c);
    void assign_number(i32 n);
    void append_number(i32 n);
    void repeat(i32 count);
    i32 find(const char* text) const;
    // The results of these three live in one buffer shared by every String,
    // valid until the next call of any of them.
    const char* substr(i32 start, i32 length);
    const char* to_upper() const;
    const char* to_lower() const;

    const char* c_str() const { return str; }
    i32 length() const;

private:
    char str[kMaxLength + 1];
};
