#pragma once
// The vector-maths module: transforms, products, inverses and skinning on
// D3DVECTOR and D3DMATRIX, row vectors multiplied on the left (p' = p x M),
// translation in the fourth row. Outputs may alias inputs.
#include <cstdint>

#include "platform/d3d9types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// p x M with translation (w = 1, no division).
void point_transform(D3DVECTOR* out, const D3DVECTOR* p, const D3DMATRIX* m);
// v x M without translation.
void vector_transform(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);

float dot_product(const D3DVECTOR* a, const D3DVECTOR* b);
// a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x)
void cross_product(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
float length(const D3DVECTOR* v);
float length_sq(const D3DVECTOR* v);

// v / length(v); a zero vector stays zero rather than turning into NaNs.
void vector_normalize(D3DVECTOR* v);
void vector_normalize(D3DVECTOR* out, const D3DVECTOR* v);

// out = a x b, and a = a x b. Each element is summed as the plain loop sums
// it, (a[i][0] b[0][j] + a[i][1] b[1][j]) + a[i][2] b[2][j], then + a[i][3]
// b[3][j], one rounding per step and nothing fused (the build contracts no
// multiply-add), so the vector form gives the loop's floats bit for bit: a
// row of the product is a's four entries broadcast against b's rows, lane j
// doing element j's steps in the same order. Inline: the bones' world
// matrices of every posed person pass through it.
#if defined(__SSE2__)
// Lane `lane` of r in all four. The integer shuffle writes a register of its
// own, where the float one shuffles in place and needs a copy of r first.
// Bits are moved, not computed.
template <int lane>
inline __m128 broadcast_lane(__m128 r) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(r), lane * 0x55));
}
#endif

inline void matrix_multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
#if defined(__SSE2__)
    const __m128 b0 = _mm_loadu_ps(b->m[0]);
    const __m128 b1 = _mm_loadu_ps(b->m[1]);
    const __m128 b2 = _mm_loadu_ps(b->m[2]);
    const __m128 b3 = _mm_loadu_ps(b->m[3]);
    __m128 rows[4];
    for (int i = 0; i < 4; i++) rows[i] = _mm_loadu_ps(a->m[i]);
    // Everything is read before anything is written: out may be a or b. A
    // row is stored as soon as it is made, and its last lane shuffled in
    // place (the row is not read again): with every row's broadcasts made
    // ahead the compiler ran out of registers.
    for (int i = 0; i < 4; i++) {
        const __m128 r = rows[i];
        __m128 sum = _mm_mul_ps(broadcast_lane<0>(r), b0);
        sum = _mm_add_ps(sum, _mm_mul_ps(broadcast_lane<1>(r), b1));
        sum = _mm_add_ps(sum, _mm_mul_ps(broadcast_lane<2>(r), b2));
        _mm_storeu_ps(out->m[i], _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(r, r, 0xFF), b3)));
    }
#else
    D3DMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
#endif
}
inline void matrix_multiply(D3DMATRIX* a, const D3DMATRIX* b) { matrix_multiply(a, a, b); }

// Whether two matrices hold the same bits (NaNs alike, +0 and -0 apart):
// what a computation given either would make of it is the same.
inline bool matrix_bits_equal(const D3DMATRIX* a, const D3DMATRIX* b) {
#if defined(__SSE2__)
    __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a->m[0])),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b->m[0])));
    for (int i = 1; i < 4; i++)
        same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a->m[i])),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b->m[i]))));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (int i = 0; i < int(sizeof(D3DMATRIX)); i++)
        if (x[i] != y[i]) return false;
    return true;
#endif
}

// out = m^-1. A singular matrix has no inverse: out becomes the identity and
// the answer is false.
bool matrix_inverse(D3DMATRIX* out, const D3DMATRIX* m);

void matrix_transpose(D3DMATRIX* out, const D3DMATRIX* m);

// m = m x translation(v): every row gains v times its fourth entry, so an
// affine matrix simply moves by v.
void matrix_multiply_translation(D3DMATRIX* m, const D3DVECTOR* v);

// One bone's hold on a skinned vertex: the vertex position and normal in the
// bone's space and the weight of that bone.
struct SkinInfluence {
    std::int32_t bone;
    D3DVECTOR position;
    D3DVECTOR normal;
    float weight;
};

// The per-vertex skinning record. Its layout is read by the engine directly
// and arrays of it are packed, so it stays a plain 132-byte record.
class SkinVertex {
public:
    static constexpr int kMaxInfluences = 4;

    std::int32_t count;  // 0..4
    SkinInfluence influences[kMaxInfluences];

    // An empty record.
    void init();
    // Holds nothing of its own; leaves the record empty.
    void deinit();
    // Appends an influence. When all four are taken, the new one replaces the
    // lightest influence if it weighs more, so the strongest four are kept.
    void add_bone(std::int32_t bone, const D3DVECTOR* position, const D3DVECTOR* normal, float weight);
    // Scales the weights to sum to 1; weights summing to 0 are shared equally.
    void normalize();
};
static_assert(sizeof(SkinInfluence) == 32, "skin influence layout");
static_assert(sizeof(SkinVertex) == 132, "skin vertex layout");

// For i in 0..count-1: positions[i] = sum of weight x (offset position as a
// point by its bone's matrix), normals[i] = sum of weight x (offset normal as
// a direction by that matrix). Strides are in bytes; a stride of 0 writes
// every result to the same place; normals may be null. Bone b's matrix lies
// at matrices + b x matrix_stride. Influences with a negative bone are
// skipped and an influence count is taken as at most four.
void skin_deform(int count, D3DVECTOR* positions, int position_stride, D3DVECTOR* normals, int normal_stride,
                 const SkinVertex* records, int record_stride, const D3DMATRIX* matrices, int matrix_stride);

// Whether this processor runs the module: always.
int vertexf_check_cpu();
