/*
 * Builds and applies the matrices, planes, quaternions and colours of the D3DX math interface.
 * Points are row vectors: a matrix keeps its translation in row 4, and the w of a transformed
 * point comes from column 4. The matrix builders overwrite all sixteen elements of their output,
 * from identity or zero, and return that pointer so calls can be nested. General products,
 * inverses and vector normalising go to the vmath helpers, while plane and quaternion formulas are
 * worked out here. Angles are in radians. At the end is a reference-counted object that holds one
 * matrix.
 */
#include "platform/d3dx9math.h"

#include <atomic>
#include <cmath>

#include "platform/vmath.h"

namespace {

D3DVECTOR vec(float x, float y, float z) {
    D3DVECTOR v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DMATRIX& b) const {
    D3DXMATRIX r;
    matrix_multiply(&r, this, &b);
    return r;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DMATRIX& b) {
    matrix_multiply(this, &b);
    return *this;
}

// Exact comparison, with no tolerance: matrices that differ by rounding are unequal, and one
// holding a NaN is unequal even to itself.
bool D3DXMATRIX::operator==(const D3DMATRIX& b) const {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (m[i][j] != b.m[i][j]) return false;
    return true;
}

D3DXCOLOR::D3DXCOLOR(D3DCOLOR argb)
    : r(float((argb >> 16) & 0xFF) / 255.0f),
      g(float((argb >> 8) & 0xFF) / 255.0f),
      b(float(argb & 0xFF) / 255.0f),
      a(float(argb >> 24) / 255.0f) {}

// Each channel is clamped to 0..1 before scaling, so an out-of-range value cannot spill into its
// neighbour's bits. Adding 0.5 makes the truncation round to nearest: 0.5 gives 127.5 + 0.5 = 128.
D3DXCOLOR::operator D3DCOLOR() const {
    auto byte = [](float v) { return DWORD(clamp01(v) * 255.0f + 0.5f); };
    return D3DCOLOR_ARGB(byte(a), byte(r), byte(g), byte(b));
}

D3DMATRIX* D3DXMatrixIdentity(D3DMATRIX* out) {
    *out = identity();
    return out;
}

D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
    matrix_multiply(out, a, b);
    return out;
}

// Returns null when matrix_inverse fails, and then neither the output nor the determinant has been
// written. The inverse is built in a local first, so the output may be the input matrix.
D3DMATRIX* D3DXMatrixInverse(D3DMATRIX* out, float* determinant, const D3DMATRIX* m) {
    // The determinant by cofactors of the first row, for the caller only.
    const float(*e)[4] = m->m;
    // Determinant of the 3 x 3 block made of rows 2 to 4 and the three given columns (counted from
    // 0). For a scaling by 2, 3, 4 only the first term survives: 2 * (3 * 4 * 1) = 24.
    auto minor3 = [&](int c0, int c1, int c2) {
        return e[1][c0] * (e[2][c1] * e[3][c2] - e[2][c2] * e[3][c1]) -
               e[1][c1] * (e[2][c0] * e[3][c2] - e[2][c2] * e[3][c0]) +
               e[1][c2] * (e[2][c0] * e[3][c1] - e[2][c1] * e[3][c0]);
    };
    const float det =
        e[0][0] * minor3(1, 2, 3) - e[0][1] * minor3(0, 2, 3) + e[0][2] * minor3(0, 1, 3) - e[0][3] * minor3(0, 1, 2);
    D3DMATRIX inv;
    if (!matrix_inverse(&inv, m)) return nullptr;
    if (determinant) *determinant = det;
    *out = inv;
    return out;
}

D3DMATRIX* D3DXMatrixTranslation(D3DMATRIX* out, float x, float y, float z) {
    *out = identity();
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DMATRIX* D3DXMatrixScaling(D3DMATRIX* out, float sx, float sy, float sz) {
    *out = identity();
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

// A positive angle turns +Y towards +Z: at a quarter turn row 2 becomes (0, 0, 1).
D3DMATRIX* D3DXMatrixRotationX(D3DMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = identity();
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

// A positive angle turns +Z towards +X, hence the minus sign sits in row 1 here, not in the lower
// row as for X and Z.
D3DMATRIX* D3DXMatrixRotationY(D3DMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = identity();
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DMATRIX* D3DXMatrixRotationZ(D3DMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = identity();
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

// The terms hold only for a unit axis, so a normalised copy is used and the caller's vector stays
// as it was. With axis (0, 0, 1) they reduce to D3DXMatrixRotationZ.
D3DMATRIX* D3DXMatrixRotationAxis(D3DMATRIX* out, const D3DVECTOR* axis, float angle) {
    D3DVECTOR n;
    vector_normalize(&n, axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    *out = identity();
    out->_11 = t * x * x + c;
    out->_12 = t * x * y + s * z;
    out->_13 = t * x * z - s * y;
    out->_21 = t * x * y - s * z;
    out->_22 = t * y * y + c;
    out->_23 = t * y * z + s * x;
    out->_31 = t * x * z + s * y;
    out->_32 = t * y * z - s * x;
    out->_33 = t * z * z + c;
    return out;
}

// Expects a unit quaternion; it is not normalised here, and another length would bring scale or
// skew into the matrix.
D3DMATRIX* D3DXMatrixRotationQuaternion(D3DMATRIX* out, const D3DXQUATERNION* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = identity();
    out->_11 = 1.0f - 2.0f * (y * y + z * z);
    out->_12 = 2.0f * (x * y + z * w);
    out->_13 = 2.0f * (x * z - y * w);
    out->_21 = 2.0f * (x * y - z * w);
    out->_22 = 1.0f - 2.0f * (x * x + z * z);
    out->_23 = 2.0f * (y * z + x * w);
    out->_31 = 2.0f * (x * z + y * w);
    out->_32 = 2.0f * (y * z - x * w);
    out->_33 = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// Depth maps z_near to 0 and z_far to 1. With 1 and 5, _33 is 0.25 and _43 is -0.25, so z = 1
// gives 0 and z = 5 gives 1.
D3DMATRIX* D3DXMatrixOrthoLH(D3DMATRIX* out, float width, float height, float z_near, float z_far) {
    *out = identity();
    out->_11 = 2.0f / width;
    out->_22 = 2.0f / height;
    out->_33 = 1.0f / (z_far - z_near);
    out->_43 = z_near / (z_near - z_far);
    return out;
}

// _34 copies z into w, and the later divide by w makes the perspective. With z_near 1 and z_far 5,
// _33 is 1.25 and _43 is -1.25: z = 5 gives (6.25 - 1.25) / 5 = 1, and z = 1 gives 0.
D3DMATRIX* D3DXMatrixPerspectiveFovLH(D3DMATRIX* out, float fov_y, float aspect, float z_near, float z_far) {
    const float y_scale = 1.0f / std::tan(fov_y / 2.0f);
    *out = D3DMATRIX{};
    out->_11 = y_scale / aspect;
    out->_22 = y_scale;
    out->_33 = z_far / (z_far - z_near);
    out->_34 = 1.0f;
    out->_43 = -z_near * z_far / (z_far - z_near);
    return out;
}

D3DMATRIX* D3DXMatrixReflect(D3DMATRIX* out, const D3DXPLANE* plane) {
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    // The formula needs a unit normal, hence the normalised copy. For the plane (0, 1, 0, -3), _22
    // becomes -1 and _42 becomes 6, so a point at y = 5 lands at y = 1.
    const float n[4] = {p.a, p.b, p.c, p.d};
    *out = identity();
    // p' = p - 2 (n . p + d) n, written as rows: row i holds the effect of
    // coordinate i (the constant in row 4).
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) out->m[i][j] -= 2.0f * n[i] * n[j];
    return out;
}

D3DVECTOR* D3DXVec3TransformCoord(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
    const float x = v->x, y = v->y, z = v->z;
    // For a matrix whose last column is 0, 0, 0, 1 this is 1 and the divide changes nothing; a
    // projection makes it vary with depth.
    const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
    D3DVECTOR r;
    point_transform(&r, v, m);
    *out = vec(r.x / w, r.y / w, r.z / w);
    return out;
}

D3DVECTOR* D3DXVec3TransformNormal(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
    vector_transform(out, v, m);
    return out;
}

D3DVECTOR* D3DXVec3Normalize(D3DVECTOR* out, const D3DVECTOR* v) {
    vector_normalize(out, v);
    return out;
}

// The order of the points picks the side the normal faces: swapping b and c flips it.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c) {
    const D3DVECTOR e1 = vec(b->x - a->x, b->y - a->y, b->z - a->z);
    const D3DVECTOR e2 = vec(c->x - a->x, c->y - a->y, c->z - a->z);
    D3DVECTOR n;
    cross_product(&n, &e1, &e2);
    vector_normalize(&n);
    return D3DXPlaneFromPointNormal(out, a, &n);
}

// The normal is stored at the length given. Point (0, 0, 5) with normal (0, 0, 1) gives d = -5.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DVECTOR* point, const D3DVECTOR* normal) {
    const float d = -dot_product(point, normal);
    *out = D3DXPLANE(normal->x, normal->y, normal->z, d);
    return out;
}

// d is divided by the same length, so the plane itself does not move: (0, 0, 2, -10) becomes (0,
// 0, 1, -5). A zero normal gives a default plane instead of a division by zero.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
    const float len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (len == 0.0f) {
        *out = D3DXPLANE();
        return out;
    }
    *out = D3DXPLANE(p->a / len, p->b / len, p->c / len, p->d / len);
    return out;
}

// A signed distance only when the normal has unit length; otherwise it is scaled by that length.
// The sign tells the side.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DVECTOR* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

// Undoes D3DXMatrixRotationQuaternion, up to the sign of the whole quaternion, and expects a pure
// rotation without scale.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DMATRIX* m) {
    const float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // Divide by the largest of the four candidate terms to stay accurate.
    if (trace > 0.0f) {
        // Here s is 4w, and _23 - _32 is 4xw, so the quotient is x. Identity has trace 3: s = 4
        // and w = 1.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // Here s is 4x. A half turn about X has diagonal 1, -1, -1 and trace -1, so w is 0 and
        // could not be the divisor; s = 4 gives x = 1.
        const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

// Either output may be null. The axis is not normalised: for a unit quaternion its length is the
// sine of half the angle, so no rotation gives a zero vector.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DVECTOR* axis, float* angle) {
    if (axis) *axis = vec(q->x, q->y, q->z);
    // Rounding can push w of a unit quaternion just past 1.
    const float w = q->w > 1.0f ? 1.0f : (q->w < -1.0f ? -1.0f : q->w);
    if (angle) *angle = 2.0f * std::acos(w);
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
    float cosine = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative cosine means the blend would go the long way
    // round. Flipping the weight of b takes the short way; at t = 1 the result is then -b.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t, wb = t;
    // Nearly equal rotations: the sine below vanishes, and the straight blend
    // is as good. At t = 0 the sines give weights of exactly 1 and 0, the
    // straight blend's, so they are not worked out.
    if (cosine < 0.9999f && t != 0.0f) {
        // The branch's limit also keeps a cosine rounded past 1 away from acos, which would return
        // NaN.
        const float theta = std::acos(cosine), s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
    return out;
}

namespace {

// Starts with one reference, owned by whoever created it. GetTop hands out the address of the
// member itself, so writes through it change the stored matrix, and the pointer dies with the last
// Release.
class MatrixStack final : public ID3DXMatrixStack {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is taken from the decrement itself, since refs may not be read once the object
        // is deleted, and two threads releasing together then cannot both see 0.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    D3DMATRIX* GetTop() override { return &top; }

private:
    std::atomic<ULONG> refs{1};
    D3DMATRIX top = identity();
};

}  // namespace

// The flags are ignored. The caller gets the first reference and must Release it.
HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** out) {
    (void)flags;
    if (!out) return D3DERR_INVALIDCALL;
    *out = new MatrixStack();
    return D3D_OK;
}
