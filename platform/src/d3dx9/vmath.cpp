/*
 * Provides 3D vector and 4x4 matrix arithmetic in plain C++ and uses it to deform skinned vertices
 * on the CPU. Matrices follow the row-vector convention: a point multiplies from the left and
 * translation sits in the fourth row. Matrix arguments are copied into a local array before any
 * result is written, so input and output may be the same object. For skinning, a record is zeroed,
 * filled with bone influences and normalized so its weights sum to one; the deform loop then
 * blends the bone-transformed positions and normals by those weights.
 */
#include "platform/vmath.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// The raw byte copies in load and store depend on this size matching the 4x4 float array.
static_assert(sizeof(D3DMATRIX) == 64, "D3DMATRIX is 16 floats");
static_assert(sizeof(D3DVECTOR) == 12, "D3DVECTOR is 3 floats");

namespace {

struct Mat {
    float e[4][4];
};

Mat load(const D3DMATRIX* m) {
    Mat r;
    std::memcpy(r.e, m, sizeof r.e);
    return r;
}

void store(D3DMATRIX* out, const Mat& m) { std::memcpy(out, m.e, sizeof m.e); }

D3DVECTOR vec(float x, float y, float z) {
    D3DVECTOR v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Steps by a byte stride, so elements can sit inside larger interleaved structures: index 2 with
// stride 32 lands 64 bytes past base. The index is widened before multiplying, so on 64-bit
// targets the offset is not limited to int range.
template <typename T>
T* at_stride(T* base, int index, int stride) {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + std::ptrdiff_t(index) * stride);
}

}  // namespace

// Treats the point as having w = 1, which adds the translation row. The fourth column is ignored
// and there is no perspective divide, so this suits affine matrices only.
void point_transform(D3DVECTOR* out, const D3DVECTOR* p, const D3DMATRIX* m) {
    const Mat a = load(m);
    const float x = p->x, y = p->y, z = p->z;
    *out = vec(x * a.e[0][0] + y * a.e[1][0] + z * a.e[2][0] + a.e[3][0],
               x * a.e[0][1] + y * a.e[1][1] + z * a.e[2][1] + a.e[3][1],
               x * a.e[0][2] + y * a.e[1][2] + z * a.e[2][2] + a.e[3][2]);
}

// Leaves out the translation row, so directions rotate and scale but do not move.
void vector_transform(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
    const Mat a = load(m);
    const float x = v->x, y = v->y, z = v->z;
    *out = vec(x * a.e[0][0] + y * a.e[1][0] + z * a.e[2][0], x * a.e[0][1] + y * a.e[1][1] + z * a.e[2][1],
               x * a.e[0][2] + y * a.e[1][2] + z * a.e[2][2]);
}

float dot_product(const D3DVECTOR* a, const D3DVECTOR* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void cross_product(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    *out = vec(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

float length(const D3DVECTOR* v) { return std::sqrt(length_sq(v)); }

float length_sq(const D3DVECTOR* v) { return dot_product(v, v); }

void vector_normalize(D3DVECTOR* v) { vector_normalize(v, v); }

// A zero-length input gives a zero vector instead of a division by zero. For example, (3, 0, 4)
// has length 5 and becomes (0.6, 0, 0.8). All three quotients are computed before the assignment,
// which lets the one-argument overload pass v as both input and output.
void vector_normalize(D3DVECTOR* out, const D3DVECTOR* v) {
    const float len = length(v);
    if (len == 0.0f) {
        *out = vec(0, 0, 0);
        return;
    }
    *out = vec(v->x / len, v->y / len, v->z / len);
}

// Divides the adjugate by the determinant, working in double to limit rounding loss in the long
// products. Flat index i means row i / 4, column i % 4.
bool matrix_inverse(D3DMATRIX* out, const D3DMATRIX* m) {
    const Mat s = load(m);
    double a[16];
    for (int i = 0; i < 16; i++) a[i] = s.e[i / 4][i % 4];

    // Cofactors of the transposed matrix (the adjugate), row by row.
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];

    // Row 0 of the input times column 0 of the adjugate gives the determinant, reusing cofactors
    // already computed.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat r;
    // Only an exactly zero or non-finite determinant counts as failure, so a nearly singular
    // matrix still returns true. On failure the output is the identity, since i % 5 == 0 picks the
    // diagonal entries 0, 5, 10 and 15.
    if (det == 0.0 || !std::isfinite(det)) {
        for (int i = 0; i < 16; i++) r.e[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : 0.0f;
        store(out, r);
        return false;
    }
    for (int i = 0; i < 16; i++) r.e[i / 4][i % 4] = float(inv[i] / det);
    store(out, r);
    return true;
}

void matrix_transpose(D3DMATRIX* out, const D3DMATRIX* m) {
    const Mat a = load(m);
    Mat r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r.e[i][j] = a.e[j][i];
    store(out, r);
}

// Appends a translation, equal to m times a translation matrix. Each row moves in proportion to
// its fourth element, so with a fourth column of 0, 0, 0, 1 only the last row changes: (1, 2, 3,
// 1) moved by (10, 0, 0) becomes (11, 2, 3, 1).
void matrix_multiply_translation(D3DMATRIX* m, const D3DVECTOR* v) {
    Mat a = load(m);
    for (int i = 0; i < 4; i++) {
        a.e[i][0] += a.e[i][3] * v->x;
        a.e[i][1] += a.e[i][3] * v->y;
        a.e[i][2] += a.e[i][3] * v->z;
    }
    store(m, a);
}

void SkinVertex::init() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void SkinVertex::deinit() { init(); }

// Appends while there is room; once full, the new influence can only replace the one with the
// smallest weight. Weights are stored as given, so call normalize after the last addition.
void SkinVertex::add_bone(std::int32_t bone, const D3DVECTOR* position, const D3DVECTOR* normal, float weight) {
    int slot = count < 0 ? 0 : count;
    if (slot >= kMaxInfluences) {
        slot = 0;
        for (int i = 1; i < kMaxInfluences; i++)
            if (influences[i].weight < influences[slot].weight) slot = i;
        // A tie keeps the existing entry, and the negated test also rejects a NaN weight.
        if (!(weight > influences[slot].weight)) return;
    } else {
        count = slot + 1;
    }
    SkinInfluence& in = influences[slot];
    in.bone = bone;
    in.position = *position;
    in.normal = *normal;
    in.weight = weight;
}

void SkinVertex::normalize() {
    const int n = count < 0 ? 0 : (count > kMaxInfluences ? kMaxInfluences : count);
    if (n == 0) return;
    float sum = 0;
    for (int i = 0; i < n; i++) sum += influences[i].weight;
    // Weights 3 and 1 become 0.75 and 0.25. If the sum is zero, the influences share equally.
    for (int i = 0; i < n; i++) influences[i].weight = sum != 0.0f ? influences[i].weight / sum : 1.0f / float(n);
}

// Overwrites the output arrays; source positions and normals come from the records, stored per
// influence in the space its bone matrix transforms from. All strides are in bytes, and normals
// may be null.
void skin_deform(int count, D3DVECTOR* positions, int position_stride, D3DVECTOR* normals, int normal_stride,
                 const SkinVertex* records, int record_stride, const D3DMATRIX* matrices, int matrix_stride) {
    for (int i = 0; i < count; i++) {
        const SkinVertex* rec = at_stride(records, i, record_stride);
        const int n =
            rec->count < 0 ? 0 : (rec->count > SkinVertex::kMaxInfluences ? SkinVertex::kMaxInfluences : rec->count);
        D3DVECTOR pos = vec(0, 0, 0), nrm = vec(0, 0, 0);
        for (int k = 0; k < n; k++) {
            const SkinInfluence& in = rec->influences[k];
            // A negative bone index contributes nothing, and its weight is not redistributed to
            // the others. A record with no usable influence yields a zero position.
            if (in.bone < 0) continue;
            const D3DMATRIX* bone = at_stride(matrices, in.bone, matrix_stride);
            D3DVECTOR p, d;
            point_transform(&p, &in.position, bone);
            vector_transform(&d, &in.normal, bone);
            pos.x += in.weight * p.x;
            pos.y += in.weight * p.y;
            pos.z += in.weight * p.z;
            nrm.x += in.weight * d.x;
            nrm.y += in.weight * d.y;
            nrm.z += in.weight * d.z;
        }
        *at_stride(positions, i, position_stride) = pos;
        if (normals) *at_stride(normals, i, normal_stride) = nrm;
    }
}

// Reports 1 unconditionally, without probing the processor.
int vertexf_check_cpu() { return 1; }
