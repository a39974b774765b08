// Reading and writing the shader program container (shader_program.h).
// The reader trusts nothing: every block length is checked against what
// is left, so a damaged .pso file or token stream is refused, never read
// past its end.
#include "platform/shader_program.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// Converts between a ShaderProgram and a stream of 32-bit words: a version token, comment blocks,
// then an end token. GLSL text and the constant table each travel in a comment block that starts
// with a fourcc and a length or count. Reading walks the blocks, hands the two known kinds to
// their parsers and steps over others; writing emits both in a fixed order. A separate scan
// measures a bare token array without parsing its blocks. Both walks keep their position at or
// below the limit, so the unsigned subtractions cannot wrap.
DWORD load(const unsigned char* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

WORD load16(const unsigned char* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Returns false in every case, so a check can set the reason and leave in one statement. The
// pointer itself is stored, so reasons must outlive the call, as string literals do.
bool fail(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

bool read_glsl(const unsigned char* block, std::size_t bytes, ShaderProgram* out, const char** why) {
    if (bytes < 8) return fail(why, "GLSL block too short");
    const DWORD length = load(block + 4);
    // The length counts text bytes without padding: 5 bytes of text fill two words, and the 3
    // padding bytes stay out of the string.
    if (length > bytes - 8) return fail(why, "GLSL text runs past its block");
    out->glsl.assign(reinterpret_cast<const char*>(block + 8), length);
    return true;
}

bool read_table(const unsigned char* block, std::size_t bytes, ShaderProgram* out, const char** why) {
    if (bytes < 8) return fail(why, "constant table too short");
    const DWORD count = load(block + 4);
    // Dividing the room left, instead of multiplying the count, keeps a huge count from
    // overflowing its way past the check.
    if (count > (bytes - 8) / SHADER_CONSTANT_BYTES) return fail(why, "constant table runs past its block");
    out->constants.clear();
    for (DWORD i = 0; i < count; ++i) {
        const unsigned char* e = block + 8 + i * SHADER_CONSTANT_BYTES;
        // The zero must lie inside the name field, since the assign below copies up to the first
        // zero and would otherwise run on into the register fields.
        const void* end = std::memchr(e, 0, SHADER_CONSTANT_NAME);
        if (!end || end == e) return fail(why, "constant name without terminator or empty");
        ShaderConstant c;
        c.name.assign(reinterpret_cast<const char*>(e));
        const unsigned char* fields = e + SHADER_CONSTANT_NAME;
        c.register_set = load16(fields);
        c.register_index = load16(fields + 2);
        c.register_count = load16(fields + 4);
        if (c.register_set > SHADER_SET_SAMPLER) return fail(why, "unknown register set");
        if (c.register_count == 0) return fail(why, "constant without registers");
        out->constants.push_back(std::move(c));
    }
    return true;
}

// The bytes as whole words, the last one padded with zeros.
void store(std::vector<DWORD>& out, const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t at = 0; at < size; at += 4) {
        DWORD word = 0;
        std::memcpy(&word, b + at, std::min<std::size_t>(4, size - at));
        out.push_back(word);
    }
}

}  // namespace

bool read_shader_program(const void* data, std::size_t size, DWORD kind, ShaderProgram* out, const char** why) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A failure here leaves the output untouched; later failures come after the reset and may
    // leave it partly filled.
    if (!bytes || size < 8) return fail(why, "too short");
    *out = ShaderProgram{};
    out->version = load(bytes);
    const DWORD version_kind = out->version >> 16;
    if (version_kind != SHADER_PIXEL_KIND && version_kind != SHADER_VERTEX_KIND)
        return fail(why, "not a shader version token");
    // A kind of 0 accepts both pixel and vertex programs.
    if (kind != 0 && version_kind != kind) return fail(why, "wrong shader kind");
    bool have_glsl = false;
    std::size_t at = 4;
    while (true) {
        if (size - at < 4) return fail(why, "no end token");
        const DWORD token = load(bytes + at);
        at += 4;
        if (token == SHADER_END_TOKEN) break;
        if ((token & 0xFFFF) != SHADER_COMMENT_TOKEN) return fail(why, "unexpected token");
        // The upper half of the token counts payload words, so a value of 3 means 12 bytes follow.
        const std::size_t block = static_cast<std::size_t>(token >> 16) * 4;
        if (block > size - at) return fail(why, "comment block runs past the end");
        const unsigned char* b = bytes + at;
        // A block too small to hold a fourcc gets 0 and is stepped over like an unknown one.
        const DWORD fourcc = block >= 4 ? load(b) : 0;
        if (fourcc == SHADER_FOURCC_GLSL) {
            if (!read_glsl(b, block, out, why)) return false;
            have_glsl = true;
        } else if (fourcc == SHADER_FOURCC_CTAB) {
            if (!read_table(b, block, out, why)) return false;
        }
        at += block;
    }
    if (!have_glsl) return fail(why, "no GLSL block");
    // The position is now just past the end token, so this counts the version and end words too;
    // bytes after them are ignored.
    out->tokens = at / 4;
    return true;
}

std::vector<DWORD> write_shader_program(const ShaderProgram& program) {
    std::vector<DWORD> out;
    out.push_back(program.version);

    // Two words for fourcc and length, plus the text rounded up: 5 bytes give 2 + 2 = 4. This must
    // match what store() appends, or a reader loses the next token.
    const std::size_t glsl_tokens = 2 + (program.glsl.size() + 3) / 4;
    out.push_back(SHADER_COMMENT_TOKEN | static_cast<DWORD>(glsl_tokens) << 16);
    out.push_back(SHADER_FOURCC_GLSL);
    out.push_back(static_cast<DWORD>(program.glsl.size()));
    store(out, program.glsl.data(), program.glsl.size());

    const std::size_t table_tokens = 2 + program.constants.size() * SHADER_CONSTANT_BYTES / 4;
    out.push_back(SHADER_COMMENT_TOKEN | static_cast<DWORD>(table_tokens) << 16);
    out.push_back(SHADER_FOURCC_CTAB);
    out.push_back(static_cast<DWORD>(program.constants.size()));
    for (const ShaderConstant& c : program.constants) {
        unsigned char entry[SHADER_CONSTANT_BYTES] = {};
        // Copying at most one byte less than the field leaves a zero from the cleared entry as
        // terminator; longer names are cut.
        std::memcpy(entry, c.name.data(), std::min(c.name.size(), SHADER_CONSTANT_NAME - 1));
        const WORD fields[4] = {c.register_set, c.register_index, c.register_count, 0};
        for (int i = 0; i < 4; ++i) {
            entry[SHADER_CONSTANT_NAME + i * 2] = static_cast<unsigned char>(fields[i] & 0xFF);
            entry[SHADER_CONSTANT_NAME + 1 + i * 2] = static_cast<unsigned char>(fields[i] >> 8);
        }
        store(out, entry, sizeof entry);
    }
    out.push_back(SHADER_END_TOKEN);
    return out;
}

// Returns the length in words including version and end token, or 0 when the stream is refused.
// Version, a comment of 2 words and the end token give 5.
std::size_t shader_program_tokens(const DWORD* function, DWORD kind, std::size_t limit) {
    if (!function || limit == 0 || (function[0] >> 16) != kind) return 0;
    std::size_t at = 1;
    while (at < limit) {
        const DWORD token = function[at++];
        if (token == SHADER_END_TOKEN) return at;
        if ((token & 0xFFFF) != SHADER_COMMENT_TOKEN) return 0;
        const std::size_t block = token >> 16;
        if (block > limit - at) return 0;
        at += block;
    }
    return 0;
}

}  // namespace plat
