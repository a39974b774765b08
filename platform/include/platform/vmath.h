#pragma once
// The vector-maths module: transforms, products, inverses and skinning on
// D3DVECTOR and D3DMATRIX, row vectors multiplied on the left (p' = p x M),
// translation in the fourth row. Outputs may alias inputs.
#include <cstdint>

#include "platform/d3d9types.h"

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

// a = a x b, and out = a x b.
void matrix_multiply(D3DMATRIX* a, const D3DMATRIX* b);
void matrix_multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);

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
