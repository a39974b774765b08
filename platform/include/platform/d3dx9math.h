#pragma once
// The utility library's vector, matrix, quaternion and plane types and the
// functions of them that the system uses. Left-handed, row vectors
// (p' = p x M). The functions take the plain D3DVECTOR / D3DMATRIX records,
// so both those and the D3DX types below can be passed; outputs may alias
// inputs and each function returns its output.
#include "platform/d3d9types.h"

constexpr float D3DX_PI = 3.141592654f;

struct D3DXVECTOR2 {
    float x = 0, y = 0;

    D3DXVECTOR2() = default;
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}

    D3DXVECTOR3& operator+=(const D3DVECTOR& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    D3DXVECTOR3& operator-=(const D3DVECTOR& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    D3DXVECTOR3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
    D3DXVECTOR3 operator+(const D3DVECTOR& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
    D3DXVECTOR3 operator-(const D3DVECTOR& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
    D3DXVECTOR3 operator*(float s) const { return D3DXVECTOR3(x * s, y * s, z * s); }
    bool operator==(const D3DVECTOR& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DVECTOR& v) const { return !(*this == v); }
};

inline D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v) { return v * s; }

struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    D3DXMATRIX(const D3DMATRIX& m_) : D3DMATRIX(m_) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
    D3DXMATRIX operator*(const D3DMATRIX& b) const;
    D3DXMATRIX& operator*=(const D3DMATRIX& b);
    bool operator==(const D3DMATRIX& b) const;
    bool operator!=(const D3DMATRIX& b) const { return !(*this == b); }
};

struct D3DXQUATERNION {
    float x = 0, y = 0, z = 0, w = 0;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// a x + b y + c z + d = 0
struct D3DXPLANE {
    float a = 0, b = 0, c = 0, d = 0;

    D3DXPLANE() = default;
    D3DXPLANE(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

struct D3DXCOLOR {
    float r = 0, g = 0, b = 0, a = 0;

    D3DXCOLOR() = default;
    D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // From and to a packed 0xAARRGGBB colour (channels clamped to 0..1).
    explicit D3DXCOLOR(D3DCOLOR argb);
    operator D3DCOLOR() const;
};

D3DMATRIX* D3DXMatrixIdentity(D3DMATRIX* out);
D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
// Null, with `out` untouched, when m has no inverse; the determinant is
// written when asked for.
D3DMATRIX* D3DXMatrixInverse(D3DMATRIX* out, float* determinant, const D3DMATRIX* m);
D3DMATRIX* D3DXMatrixTranslation(D3DMATRIX* out, float x, float y, float z);
D3DMATRIX* D3DXMatrixScaling(D3DMATRIX* out, float sx, float sy, float sz);
// Rotations by an angle in radians, clockwise looking along the axis toward
// the origin (left-handed).
D3DMATRIX* D3DXMatrixRotationX(D3DMATRIX* out, float angle);
D3DMATRIX* D3DXMatrixRotationY(D3DMATRIX* out, float angle);
D3DMATRIX* D3DXMatrixRotationZ(D3DMATRIX* out, float angle);
// The axis need not be of unit length.
D3DMATRIX* D3DXMatrixRotationAxis(D3DMATRIX* out, const D3DVECTOR* axis, float angle);
D3DMATRIX* D3DXMatrixRotationQuaternion(D3DMATRIX* out, const D3DXQUATERNION* q);
// Projections onto z 0..1 (near..far).
D3DMATRIX* D3DXMatrixOrthoLH(D3DMATRIX* out, float width, float height, float z_near, float z_far);
D3DMATRIX* D3DXMatrixPerspectiveFovLH(D3DMATRIX* out, float fov_y, float aspect, float z_near, float z_far);
// The mirror image through the plane (normalised first).
D3DMATRIX* D3DXMatrixReflect(D3DMATRIX* out, const D3DXPLANE* plane);

// (x, y, z, 1) x M divided by the resulting w.
D3DVECTOR* D3DXVec3TransformCoord(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);
// (x, y, z, 0) x M.
D3DVECTOR* D3DXVec3TransformNormal(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);
// A zero vector stays zero.
D3DVECTOR* D3DXVec3Normalize(D3DVECTOR* out, const D3DVECTOR* v);

// Through three points; the normal (b - a) x (c - a) is normalised.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DVECTOR* a, const D3DVECTOR* b, const D3DVECTOR* c);
// (normal, -point . normal)
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DVECTOR* point, const D3DVECTOR* normal);
// All four values divided by the length of (a, b, c); a plane without a
// normal becomes all zero.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DVECTOR* v);

// The unit quaternion of the rotation part of m.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DMATRIX* m);
// axis = (x, y, z) as it is (not normalised), angle = 2 acos(w).
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DVECTOR* axis, float* angle);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t);

// A stack of matrices; the system only creates and releases one.
class ID3DXMatrixStack {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The top matrix (the identity in a new stack).
    virtual D3DMATRIX* GetTop() = 0;

protected:
    virtual ~ID3DXMatrixStack() = default;
};

HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** out);
