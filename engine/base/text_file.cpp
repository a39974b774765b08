#include "engine/base/text_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mb_ptr.h"
#include "engine/base/mem.h"

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kVerticalTab = 11;

// What a text file reads before it is opened and after it is closed.
char empty_text[1] = {FileTxt::kEndByte};

bool is_delimiter(char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

}  // namespace

FileTxt::FileTxt() : read_pos(empty_text) { token[0] = 0; }

FileTxt::~FileTxt() {
    if (buffer) MEM_DEL(buffer);
}

bool FileTxt::take_text(char* text, i32 length) {
    if (buffer) MEM_DEL(buffer);
    buffer = text;
    size = length;
    buffer[size] = kEndByte;
    read_pos = buffer;
    return true;
}

bool FileTxt::open(const char* path) {
    if (!File::open(path, true, false)) return false;
    u32 bytes = File::size();
    if (bytes >= u32(INT32_MAX)) {
        error.fatal("Error reading file %s", name);
        return false;
    }
    char* text = static_cast<char*>(MEM_ALLOC(i32(bytes) + 1));
    bool ok = File::read(text, i32(bytes));
    File::close();
    if (!ok) {
        MEM_DEL(text);
        return false;
    }
    return take_text(text, i32(bytes));
}

bool FileTxt::open_file(File* file, i32 length) {
    if (!file || length < 0 || length >= INT32_MAX) return false;
    // Zeroed, so that bytes a short file does not deliver are not garbage.
    char* text = static_cast<char*>(MEM_ALLOC_ZERO(length + 1));
    if (!file->read(text, length)) {
        MEM_DEL(text);
        return false;
    }
    return take_text(text, length);
}

bool FileTxt::open_mem(const char* text, i32 length) {
    if (length < 0 || length >= INT32_MAX || (!text && length > 0)) return false;
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    if (length > 0) std::memcpy(copy, text, size_t(length));
    return take_text(copy, length);
}

void FileTxt::close() {
    if (buffer) MEM_DEL(buffer);
    buffer = nullptr;
    size = 0;
    read_pos = empty_text;
    File::close();
}

void FileTxt::rewind() { read_pos = buffer ? buffer : empty_text; }

void FileTxt::skip_delimiters() {
    while (is_delimiter(*read_pos)) ++read_pos;
}

char* FileTxt::next_line() {
    while (*read_pos != kCr && *read_pos != kEndByte) ++read_pos;
    if (*read_pos == kCr) {
        ++read_pos;
        if (*read_pos == kLf) ++read_pos;
    }
    skip_delimiters();
    return *read_pos == kEndByte ? nullptr : read_pos;
}

char* FileTxt::find(const char* text) {
    if (!text) return nullptr;
    char* p = read_pos;
    while (*p != kEndByte) {
        if (*p != text[0]) {
            ++p;
            continue;
        }
        i32 k = 0;
        while (text[k] && p[k] == text[k] && p[k] != kEndByte) ++k;
        if (!text[k]) {
            read_pos = p + k;
            skip_delimiters();
            return read_pos;
        }
        // The scan goes on from the byte that failed, without stepping back.
        p += k > 0 ? k : 1;
    }
    read_pos = p;
    return nullptr;
}

char* FileTxt::copy_token(bool advance, bool whole_line) {
    char* remembered = read_pos;
    skip_delimiters();
    while (*read_pos == kCr)
        if (!next_line()) return nullptr;
    i32 n = 0;
    while (*read_pos != kCr && *read_pos != kEndByte && (whole_line || !is_delimiter(*read_pos))) {
        if (n < kTokenRoom - 1) token[n++] = *read_pos;
        ++read_pos;
    }
    if (*read_pos == kEndByte && n == 0) {
        if (!advance) read_pos = remembered;
        return nullptr;
    }
    token[n] = 0;
    skip_delimiters();
    if (!advance) read_pos = remembered;
    return token;
}

char* FileTxt::get_token(bool advance) { return copy_token(advance, false); }

char* FileTxt::get_rest_of_line(bool advance) { return copy_token(advance, true); }

char* FileTxt::read_line(char* out, i32 max_length) {
    skip_delimiters();
    if (*read_pos == kCr) next_line();
    i32 n = 0;
    for (; *read_pos != kCr && *read_pos != kEndByte; ++read_pos)
        if (n < max_length) out[n++] = *read_pos;
    out[n] = 0;
    return next_line();
}

i32 FileTxt::read_paragraph(char* out, i32 buffer_size) {
    if (buffer_size <= 0) return 0;
    skip_delimiters();
    if (*read_pos == kCr) next_line();
    const char* end = buffer ? buffer + size : empty_text;
    i32 written = 0;
    MbPtr p;
    p.set(read_pos);
    for (;;) {
        char* here = p.get_ptr();
        if (*here == kEndByte) break;
        MbPtr following = p;
        following.next();
        // A character cut off by the end byte is not a character of the text.
        if (following.get_ptr() > end) break;
        u32 c = p.get_char();
        i32 length = i32(following.get_ptr() - here);
        if (written + length + 1 > buffer_size) break;
        p = following;
        if (c == '~') break;
        if (c == u32(kCr) && *p.get_ptr() == kLf) {
            c = ' ';
            length = 1;
            p.next();
        } else if (c == u32(kVerticalTab)) {
            c = u32(kLf);
            if (*p.get_ptr() == kCr) p.next();
            if (*p.get_ptr() == kLf) p.next();
        }
        if (length == 1) {
            out[written] = char(c);
        } else {
            std::memcpy(out + written, here, size_t(length));
        }
        written += length;
        if (written + 1 >= buffer_size - 1) break;
    }
    out[written] = 0;
    read_pos = p.get_ptr();
    return written + 1;
}

i32 FileTxt::get_char(bool advance) {
    if (*read_pos == kCr && !next_line()) return 0;
    if (*read_pos == kEndByte) return 0;
    i32 c = u8(*read_pos);
    if (advance) ++read_pos;
    return c;
}

double FileTxt::get_float() {
    char* t = get_token(true);
    return t ? std::strtod(t, nullptr) : 0.0;
}

i32 FileTxt::count_lines(i32* offset) {
    const char* start = buffer ? buffer : empty_text;
    i32 here = i32(read_pos - start);
    i32 from = offset ? *offset : 0;
    if (from < 0) from = 0;
    i32 lines = 0;
    for (i32 i = from; i < here; ++i)
        if (start[i] == kLf) ++lines;
    if (offset) *offset = here;
    return lines;
}

bool FileTxt::match_token(const char* word) {
    char* t = get_token(false);
    if (!t || !word) return false;
    i32 i = 0;
    for (; t[i] && word[i]; ++i)
        if (ascii_lower(t[i]) != ascii_lower(word[i])) return false;
    if (t[i] || word[i]) return false;
    get_token(true);
    return true;
}

bool FileTxt::peek_token(char** text) {
    char* t = get_token(false);
    if (text) *text = t;
    return t != nullptr;
}

bool FileTxt::has_token() { return get_token(false) != nullptr; }

bool FileTxt::at_line_end() {
    const char* p = read_pos;
    while (*p != kCr && *p != kEndByte && is_delimiter(*p)) ++p;
    return *p == kCr || *p == kEndByte;
}

bool FileTxt::skip_token() { return get_token(true) != nullptr; }
