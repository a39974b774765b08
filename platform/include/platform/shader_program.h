#pragma once
// The shader program container: how a vertex or pixel shader travels as a
// Direct3D 9-shaped token stream (what CreateVertexShader, CreatePixelShader
// and GetFunction pass around, and what a SHADER\*.pso file holds).
//
// Layout, little-endian 32-bit tokens:
//   version token   0xFFFF0000 | major << 8 | minor  (pixel)
//                   0xFFFE0000 | major << 8 | minor  (vertex)
//   comment block   0x0000FFFE | n << 16, then n tokens:
//                   "GLSL", u32 byte length, the GLSL text, zero padding
//   comment block   0x0000FFFE | n << 16, then n tokens:
//                   "CTAB", u32 count, count constants of 72 bytes:
//                   char name[64] (zero-padded, at least one zero),
//                   u16 register set (D3DXRS_*), u16 first register,
//                   u16 register count, u16 zero
//   end token       0x0000FFFF
// Further comment blocks are skipped. The GLSL text is a complete program
// stage following gl/gl_program_interface.h; the constant table says which
// register range of the device feeds which uniform (by name), and which
// texture stage a sampler reads.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

constexpr DWORD SHADER_END_TOKEN = 0x0000FFFFu;
constexpr DWORD SHADER_COMMENT_TOKEN = 0x0000FFFEu;
constexpr DWORD SHADER_PIXEL_KIND = 0xFFFFu;
constexpr DWORD SHADER_VERTEX_KIND = 0xFFFEu;
constexpr DWORD SHADER_FOURCC_GLSL = 0x4C534C47u;  // "GLSL"
constexpr DWORD SHADER_FOURCC_CTAB = 0x42415443u;  // "CTAB"
constexpr std::size_t SHADER_CONSTANT_NAME = 64;
constexpr std::size_t SHADER_CONSTANT_BYTES = 72;

// D3DXREGISTER_SET values.
enum ShaderRegisterSet : WORD {
    SHADER_SET_BOOL = 0,
    SHADER_SET_INT4 = 1,
    SHADER_SET_FLOAT4 = 2,
    SHADER_SET_SAMPLER = 3,
};

struct ShaderConstant {
    std::string name;
    WORD register_set = SHADER_SET_FLOAT4;
    WORD register_index = 0;
    WORD register_count = 1;
};

struct ShaderProgram {
    DWORD version = 0;  // the version token
    std::string glsl;
    std::vector<ShaderConstant> constants;
    std::size_t tokens = 0;  // DWORDs up to and including the end token
};

// Reads a container of at most `size` bytes. False, with `*why` set to a
// short reason, for anything that is not a well-formed container (wrong
// version kind when `kind` is not 0, a block running past the end, a name
// without its terminator, an unknown register set, no GLSL block).
bool read_shader_program(const void* bytes, std::size_t size, DWORD kind, ShaderProgram* out,
                         const char** why = nullptr);

// The container image of a program (the GLSL text, its constants and the
// version token); `out` is DWORD-aligned bytes.
std::vector<DWORD> write_shader_program(const ShaderProgram& program);

// The length in tokens of a container in a buffer of `limit` tokens: walks
// the comment blocks to the end token; 0 when the stream is not a container
// of this kind or a block or the end token would lie past the buffer (a cut
// or damaged file must never be read beyond its end).
std::size_t shader_program_tokens(const DWORD* function, DWORD kind, std::size_t limit);

}  // namespace plat
