#pragma once
// A whole text file in memory, read by lines and by tokens.
//
// Text rules: a line ends at CR (13), optionally followed by LF (10); a lone
// LF ends no line. Tokens are separated by space, ',', ':', tab and '='. The
// reader puts the end byte 26 behind the text; a byte 26 inside the text
// ends it early. Every scan stops at that end byte, so no read runs past the
// text, whatever it holds.
#include "engine/base/file.h"

class FileTxt : public File {
public:
    static constexpr char kEndByte = 26;
    static constexpr i32 kTokenRoom = 256;

    FileTxt();
    ~FileTxt();

    // Reads the whole file (a missing file is fatal).
    bool open(const char* path);
    // Reads `length` bytes from the file's position with `File::read`, so the
    // file's record-header rules apply.
    bool open_file(File* file, i32 length);
    // Copies `length` bytes of caller memory.
    bool open_mem(const char* text, i32 length);
    // Frees the text and closes the file.
    void close();

    // Moves to the start of the next line and over the delimiters there;
    // null at the end of the text.
    char* next_line();
    // Scans forward for the text (case-sensitive); on a match the position is
    // behind it and behind the delimiters that follow.
    char* find(const char* text);
    // The next token, or the rest of the line (delimiters included), copied
    // into the token buffer (at most 255 characters, the rest skipped); null
    // at the end. Without `advance` the position stays.
    char* get_token(bool advance = true);
    char* get_rest_of_line(bool advance = true);
    // Copies the rest of the line (at most `max_length` characters plus the
    // terminator) and moves to the next line; returns what `next_line` did.
    char* read_line(char* buffer, i32 max_length);
    // Copies a paragraph, whole characters of the active code page: "~" ends
    // it, CR LF becomes a space, a vertical tab an LF. Returns the bytes
    // written including the terminator.
    i32 read_paragraph(char* buffer, i32 buffer_size);
    void rewind();

    // The next byte (0 at the end), stepping over line ends.
    i32 get_char(bool advance = true);
    // The next token as a number (0 when there is none).
    double get_float();
    // Counts the LF bytes from `*offset` up to the position and sets `*offset`
    // to the position.
    i32 count_lines(i32* offset);
    // Consumes the next token when it equals the word, ignoring ASCII case.
    bool match_token(const char* word);
    bool peek_token(char** text);
    bool has_token();
    // True when nothing but delimiters is left on the current line.
    bool at_line_end();
    bool skip_token();

    char* read_pos;          // the current position; the end byte at the end
    char* buffer = nullptr;  // tracked block of size + 1 bytes, the end byte last
    char token[kTokenRoom];
    i32 size = 0;

private:
    bool take_text(char* text, i32 length);
    void skip_delimiters();
    char* copy_token(bool advance, bool whole_line);
};
