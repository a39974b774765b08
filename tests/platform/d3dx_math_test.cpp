#include "platform/d3dx9math.h"
#include "platform/vmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kEps = 1e-5f;
constexpr float kHalfPi = 1.5707963268f;

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

void expect_vec(const D3DVECTOR& got, const D3DVECTOR& want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

void expect_mat(const D3DMATRIX& got, const D3DMATRIX& want, float eps = kEps) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(got.m[i][j], want.m[i][j], eps) << "entry " << i + 1 << j + 1;
}

D3DXMATRIX identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// A general affine matrix: rotation, non-uniform scale and translation.
const D3DXMATRIX kAffine(0, 2, 0, 0,   //
                         -1, 0, 0, 0,  //
                         0, 0, 3, 0,   //
                         5, 6, 7, 1);

TEST(VMath, VectorOperations) {
    D3DVECTOR out;
    point_transform(&out, &static_cast<const D3DVECTOR&>(V(1, 1, 1)), &kAffine);
    expect_vec(out, V(4, 8, 10));  // (-1 + 5, 2 + 6, 3 + 7)
    vector_transform(&out, &static_cast<const D3DVECTOR&>(V(1, 1, 1)), &kAffine);
    expect_vec(out, V(-1, 2, 3));

    struct Case {
        D3DXVECTOR3 a, b, cross;
        float dot;
    };
    const Case cases[] = {
        {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0},
        {V(0, 1, 0), V(1, 0, 0), V(0, 0, -1), 0},
        {V(1, 2, 3), V(4, 5, 6), V(-3, 6, -3), 32},
        {V(2, 2, 2), V(1, 1, 1), V(0, 0, 0), 6},
    };
    for (const Case& c : cases) {
        cross_product(&out, &c.a, &c.b);
        expect_vec(out, c.cross);
        EXPECT_FLOAT_EQ(dot_product(&c.a, &c.b), c.dot);
    }

    const D3DXVECTOR3 v = V(3, 4, 12);
    EXPECT_FLOAT_EQ(length_sq(&v), 169);
    EXPECT_FLOAT_EQ(length(&v), 13);
    vector_normalize(&out, &v);
    expect_vec(out, V(3 / 13.f, 4 / 13.f, 12 / 13.f));
    D3DXVECTOR3 in_place = v;
    vector_normalize(&in_place);
    expect_vec(in_place, out);
    D3DXVECTOR3 zero;
    vector_normalize(&zero);
    expect_vec(zero, V(0, 0, 0));
}

TEST(VMath, MatrixProductsAndTranspose) {
    const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXMATRIX b(2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1);
    // Worked by hand: column 1 of b picks 2*col1 + col3 of a.
    const D3DXMATRIX ab(5, 2, 3, 4, 17, 6, 7, 8, 29, 10, 11, 12, 41, 14, 15, 16);
    D3DXMATRIX out;
    matrix_multiply(&out, &a, &b);
    expect_mat(out, ab);
    D3DXMATRIX in_place = a;
    matrix_multiply(&in_place, &b);
    expect_mat(in_place, ab);
    D3DXMATRIX aliased = b;
    matrix_multiply(&aliased, &a, &aliased);
    expect_mat(aliased, ab);
    expect_mat(a * b, ab);

    matrix_transpose(&out, &a);
    EXPECT_EQ(out._12, 5);
    EXPECT_EQ(out._41, 4);
    matrix_transpose(&out, &out);
    expect_mat(out, a);
}

// The product as the plain loop sums it, one rounding per step, left to
// right; the volatile sum keeps the compiler from reordering the steps.
D3DMATRIX plain_product(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            volatile float sum = a.m[i][0] * b.m[0][j];
            sum = sum + a.m[i][1] * b.m[1][j];
            sum = sum + a.m[i][2] * b.m[2][j];
            sum = sum + a.m[i][3] * b.m[3][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Every entry the same bits, except that any NaN matches any NaN: which of two
// NaNs a sum gives back depends on the order of its operands, and an
// optimised build may swap them in the reference loop above (the volatile sum
// keeps the steps, not each step's operand order).
bool same_bits(const D3DMATRIX& x, const D3DMATRIX& y) {
    for (int i = 0; i < 16; i++) {
        const float a = x.m[i / 4][i % 4], b = y.m[i / 4][i % 4];
        if (std::isnan(a) && std::isnan(b)) continue;
        if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    }
    return true;
}

// The bones' world matrices must come out as they did from the plain loop,
// to the bit, or the pictures and saved files would move. Random entries of
// every size and sign, and the entries where a reordered or fused sum shows
// first: signed zeros (a posed bone's zero column times a negative offset),
// cancelling terms, subnormals, infinities and NaNs.
TEST(VMath, MatrixProductIsThePlainLoopBitForBit) {
    std::mt19937 random(77);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             1e-40f,
                             -1e-40f,
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    std::uniform_int_distribution<int> pick(0, int(std::size(special)) - 1);
    const auto random_matrix = [&](int kind) {
        D3DMATRIX m;
        for (int i = 0; i < 16; i++) {
            const bool from_table = kind == 2 || (kind == 1 && random() % 3 == 0);
            m.m[i / 4][i % 4] = from_table ? special[pick(random)] : std::ldexp(mantissa(random), exponent(random));
        }
        if (kind == 3) {
            // A posed bone: rotation and offset, fourth column (0, 0, 0, 1).
            m._14 = m._24 = m._34 = 0.0f;
            m._44 = 1.0f;
        }
        return m;
    };
    for (int n = 0; n < 4000; n++) {
        const D3DMATRIX a = random_matrix(n % 4), b = random_matrix((n / 4) % 4);
        const D3DMATRIX want = plain_product(a, b);
        D3DMATRIX got;
        matrix_multiply(&got, &a, &b);
        ASSERT_TRUE(same_bits(got, want)) << "case " << n;
        D3DMATRIX in_place = a;
        matrix_multiply(&in_place, &b);
        ASSERT_TRUE(same_bits(in_place, want)) << "case " << n << " in place";
        D3DMATRIX into_b = b;
        matrix_multiply(&into_b, &a, &into_b);
        ASSERT_TRUE(same_bits(into_b, want)) << "case " << n << " into b";
    }

    // Where the order of the sum decides: 1e30 - 1e30 + 1 is 1, 1e30 + 1 -
    // 1e30 is 0; a row summing to -0 before its fourth term gains 0 x a
    // positive offset and comes out +0 (a product that skipped the fourth
    // term of a posed bone's rows would leave -0).
    const D3DXMATRIX cancel(1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const D3DXMATRIX rows(1e30f, 0, 0, 0, -1e30f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    D3DMATRIX out;
    matrix_multiply(&out, &cancel, &rows);
    EXPECT_EQ(out._11, 1.0f);
    const D3DXMATRIX negative_zero(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX zero_row(0, 0, 0, 0, -1, 1, 0, 0, -1, 0, 1, 0, 2, 3, 4, 1);
    matrix_multiply(&out, &negative_zero, &zero_row);
    EXPECT_FALSE(std::signbit(out._11));
}

TEST(VMath, MatrixBitsEqualTellsZerosAndNaNsApart) {
    const D3DXMATRIX a = kAffine;
    D3DXMATRIX b = a;
    EXPECT_TRUE(matrix_bits_equal(&a, &b));
    for (int i = 0; i < 16; i++) {
        b = a;
        b.m[i / 4][i % 4] = std::nextafter(a.m[i / 4][i % 4], 100.0f);
        EXPECT_FALSE(matrix_bits_equal(&a, &b)) << "entry " << i;
    }
    D3DXMATRIX zero = a, negative_zero = a;
    zero._14 = 0.0f;
    negative_zero._14 = -0.0f;
    EXPECT_FALSE(matrix_bits_equal(&zero, &negative_zero));
    D3DXMATRIX nan = a;
    nan._22 = std::numeric_limits<float>::quiet_NaN();
    const D3DXMATRIX nan_copy = nan;
    EXPECT_TRUE(matrix_bits_equal(&nan, &nan_copy));
}

TEST(VMath, InverseTimesMatrixIsIdentity) {
    D3DXMATRIX rot, persp, scale;
    D3DXMatrixRotationAxis(&rot, &static_cast<const D3DVECTOR&>(V(1, 2, 3)), 0.7f);
    rot._41 = -4, rot._42 = 2, rot._43 = 9;
    D3DXMatrixPerspectiveFovLH(&persp, 1.0f, 1.5f, 1.0f, 100.0f);
    D3DXMatrixScaling(&scale, 0.5f, 4.0f, -2.0f);
    const D3DXMATRIX general(2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 1, 2, 5, 2, 1, 1);
    for (const D3DXMATRIX& m : {kAffine, rot, persp, scale, general}) {
        D3DXMATRIX inv;
        ASSERT_TRUE(matrix_inverse(&inv, &m));
        expect_mat(inv * m, identity(), 1e-4f);
        expect_mat(m * inv, identity(), 1e-4f);
    }

    const D3DXMATRIX singular(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_FALSE(matrix_inverse(&out, &singular));
    expect_mat(out, identity());

    // The D3DX form leaves its output alone for a singular matrix.
    D3DXMATRIX kept(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(D3DXMatrixInverse(&kept, nullptr, &singular), nullptr);
    EXPECT_EQ(kept._11, 9);
    float det = 0;
    D3DXMATRIX inv;
    EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &scale), &inv);
    EXPECT_FLOAT_EQ(det, -4.0f);
}

TEST(VMath, MultiplyTranslationEqualsProductWithTranslation) {
    const D3DXVECTOR3 t = V(1, -2, 3);
    D3DXMATRIX m = kAffine;
    matrix_multiply_translation(&m, &t);
    expect_mat(m, D3DXMATRIX(0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 3, 0, 6, 4, 10, 1));

    // A projective matrix: every row moves by its fourth entry.
    D3DXMATRIX persp, translation, want;
    D3DXMatrixPerspectiveFovLH(&persp, 1.0f, 1.0f, 1.0f, 10.0f);
    D3DXMatrixTranslation(&translation, t.x, t.y, t.z);
    D3DXMatrixMultiply(&want, &persp, &translation);
    matrix_multiply_translation(&persp, &t);
    expect_mat(persp, want);
}

SkinVertex empty_skin_vertex() {
    SkinVertex v;
    v.init();
    return v;
}

TEST(VMath, SkinVertexKeepsTheStrongestFourAndNormalizes) {
    SkinVertex v = empty_skin_vertex();
    EXPECT_EQ(v.count, 0);
    const D3DXVECTOR3 p = V(1, 0, 0), n = V(0, 1, 0);
    const float weights[] = {0.4f, 0.1f, 0.3f, 0.2f};
    for (int i = 0; i < 4; i++) v.add_bone(i, &p, &n, weights[i]);
    EXPECT_EQ(v.count, 4);
    v.add_bone(9, &p, &n, 0.05f);  // lighter than every kept one: dropped
    EXPECT_EQ(v.influences[1].bone, 1);
    v.add_bone(7, &p, &n, 0.5f);  // replaces bone 1 (0.1)
    EXPECT_EQ(v.count, 4);
    EXPECT_EQ(v.influences[1].bone, 7);
    v.normalize();
    float sum = 0;
    for (const SkinInfluence& in : v.influences) sum += in.weight;
    EXPECT_NEAR(sum, 1.0f, kEps);
    EXPECT_NEAR(v.influences[1].weight, 0.5f / 1.4f, kEps);

    SkinVertex zero = empty_skin_vertex();
    zero.add_bone(0, &p, &n, 0);
    zero.add_bone(1, &p, &n, 0);
    zero.normalize();
    EXPECT_FLOAT_EQ(zero.influences[0].weight, 0.5f);
    zero.deinit();
    EXPECT_EQ(zero.count, 0);
}

TEST(VMath, SkinDeformBlendsBonesWithStrides) {
    // Two bones inside "nodes" of 80 bytes: a matrix and 16 bytes of other data.
    struct Node {
        D3DXMATRIX world;
        float other[4];
    } nodes[2];
    D3DXMatrixTranslation(&nodes[0].world, 10, 0, 0);
    D3DXMatrixRotationZ(&nodes[1].world, kHalfPi);  // (1, 0, 0) -> (0, 1, 0)

    SkinVertex recs[3];
    for (SkinVertex& r : recs) r.init();
    const D3DXVECTOR3 px = V(1, 0, 0), nx = V(1, 0, 0);
    recs[0].add_bone(0, &px, &nx, 1.0f);
    recs[1].add_bone(0, &px, &nx, 0.5f);
    recs[1].add_bone(1, &px, &nx, 0.5f);
    recs[2].add_bone(-1, &px, &nx, 1.0f);  // no such bone: ignored
    recs[2].add_bone(1, &px, &nx, 1.0f);

    // Interleaved vertices of 24 bytes: position, then normal.
    struct Vertex {
        D3DVECTOR pos, nrm;
    } verts[3];
    skin_deform(3, &verts[0].pos, sizeof(Vertex), &verts[0].nrm, sizeof(Vertex), recs, sizeof(SkinVertex),
                &nodes[0].world, sizeof(Node));
    expect_vec(verts[0].pos, V(11, 0, 0));
    expect_vec(verts[0].nrm, V(1, 0, 0));  // translation does not move directions
    expect_vec(verts[1].pos, V(5.5f, 0.5f, 0));
    expect_vec(verts[1].nrm, V(0.5f, 0.5f, 0));
    expect_vec(verts[2].pos, V(0, 1, 0));

    // Stride 0: every result lands in one scratch place; null normals are skipped.
    D3DVECTOR scratch = V(0, 0, 0);
    D3DVECTOR positions[3];
    skin_deform(3, positions, sizeof(D3DVECTOR), &scratch, 0, recs, sizeof(SkinVertex), &nodes[0].world, sizeof(Node));
    expect_vec(scratch, V(0, 1, 0));
    skin_deform(1, positions, 0, nullptr, 0, recs, sizeof(SkinVertex), &nodes[0].world, sizeof(Node));
    expect_vec(positions[0], V(11, 0, 0));

    EXPECT_NE(vertexf_check_cpu(), 0);
}

TEST(D3DXMath, RotationsAreLeftHandedRowVector) {
    struct Case {
        D3DMATRIX* (*rotate)(D3DMATRIX*, float);
        D3DXVECTOR3 axis, in, out;
    };
    const Case cases[] = {
        {D3DXMatrixRotationX, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},
        {D3DXMatrixRotationY, V(0, 1, 0), V(0, 0, 1), V(1, 0, 0)},
        {D3DXMatrixRotationZ, V(0, 0, 1), V(1, 0, 0), V(0, 1, 0)},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m, by_axis;
        c.rotate(&m, kHalfPi);
        D3DVECTOR out;
        D3DXVec3TransformNormal(&out, &c.in, &m);
        expect_vec(out, c.out);
        const D3DXVECTOR3 long_axis = c.axis * 3.0f;
        D3DXMatrixRotationAxis(&by_axis, &long_axis, kHalfPi);
        expect_mat(by_axis, m);
    }
}

TEST(D3DXMath, QuaternionsMatchMatrices) {
    const float angles[] = {0.3f, 1.2f, 2.5f, 3.14159f};  // the last has a negative trace
    for (float angle : angles) {
        const D3DXVECTOR3 axis = V(0.6f, 0.0f, 0.8f);
        D3DXMATRIX m, back;
        D3DXMatrixRotationAxis(&m, &axis, angle);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
        D3DXMatrixRotationQuaternion(&back, &q);
        expect_mat(back, m, 1e-4f);

        D3DVECTOR got_axis;
        float got_angle = 0;
        D3DXQuaternionToAxisAngle(&q, &got_axis, &got_angle);
        EXPECT_NEAR(got_angle, angle, 1e-3f);
        const float s = std::sin(angle / 2);
        expect_vec(got_axis, V(0.6f * s, 0, 0.8f * s), 1e-4f);
    }

    // A w a rounding step above 1 still gives angle 0, not NaN.
    const D3DXQUATERNION over(0, 0, 0, 1.0000001f);
    float angle = -1;
    D3DXQuaternionToAxisAngle(&over, nullptr, &angle);
    EXPECT_EQ(angle, 0.0f);
}

TEST(D3DXMath, SlerpFollowsTheShorterArc) {
    const D3DXQUATERNION start(0, 0, 0, 1);
    const D3DXQUATERNION quarter(0, 0, std::sin(kHalfPi / 2), std::cos(kHalfPi / 2));
    D3DXQUATERNION half;
    D3DXQuaternionSlerp(&half, &start, &quarter, 0.5f);
    EXPECT_NEAR(half.z, std::sin(kHalfPi / 4), kEps);
    EXPECT_NEAR(half.w, std::cos(kHalfPi / 4), kEps);

    // The same rotation written with the opposite sign still blends the short way.
    const D3DXQUATERNION negated(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    D3DXQuaternionSlerp(&half, &start, &negated, 0.5f);
    EXPECT_NEAR(half.z, std::sin(kHalfPi / 4), kEps);
    EXPECT_NEAR(half.w, std::cos(kHalfPi / 4), kEps);

    D3DXQUATERNION ends;
    D3DXQuaternionSlerp(&ends, &start, &quarter, 1.0f);
    EXPECT_NEAR(ends.z, quarter.z, kEps);
    D3DXQuaternionSlerp(&ends, &start, &start, 0.3f);
    EXPECT_NEAR(ends.w, 1.0f, kEps);
    // At 0 a wide turn, written either way round, gives its start exactly.
    const D3DXQUATERNION start_negated(0, 0, 0, -1);
    for (const D3DXQUATERNION* to : {&start, &start_negated}) {
        D3DXQuaternionSlerp(&ends, &quarter, to, 0.0f);
        EXPECT_EQ(ends.z, quarter.z);
        EXPECT_EQ(ends.w, quarter.w);
    }
}

TEST(D3DXMath, ProjectionsMapDepthToZeroOne) {
    // The filter pass's orthographic projection (2, 2, 4, 8).
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 2, 2, 4, 8);
    expect_mat(ortho, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -1, 1));

    D3DXMATRIX persp;
    D3DXMatrixPerspectiveFovLH(&persp, kHalfPi, 2.0f, 1.0f, 101.0f);
    struct Case {
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {V(0, 0, 1), V(0, 0, 0)},
        {V(0, 0, 101), V(0, 0, 1)},
        {V(0, 5, 5), V(0, 1, 101.0f / 100 * (5 - 1) / 5)},   // top edge of a 90-degree view
        {V(10, 0, 5), V(1, 0, 101.0f / 100 * (5 - 1) / 5)},  // aspect 2 halves x
    };
    for (const Case& c : cases) {
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &c.in, &persp);
        expect_vec(out, c.out);
    }
}

TEST(D3DXMath, PlanesAndReflection) {
    const D3DXVECTOR3 a = V(0, 0, 5), b = V(1, 0, 5), c = V(0, 1, 5);
    D3DXPLANE p;
    D3DXPlaneFromPoints(&p, &a, &b, &c);
    EXPECT_NEAR(p.c, 1.0f, kEps);
    EXPECT_NEAR(p.d, -5.0f, kEps);
    D3DXPlaneFromPoints(&p, &a, &c, &b);  // reversed order flips the normal
    EXPECT_NEAR(p.c, -1.0f, kEps);
    EXPECT_NEAR(D3DXPlaneDotCoord(&p, &static_cast<const D3DVECTOR&>(V(7, 7, 2))), 3.0f, kEps);

    const D3DXVECTOR3 point = V(1, 2, 3), normal = V(0, 2, 0);
    D3DXPlaneFromPointNormal(&p, &point, &normal);
    EXPECT_FLOAT_EQ(p.b, 2.0f);
    EXPECT_FLOAT_EQ(p.d, -4.0f);
    D3DXPlaneNormalize(&p, &p);
    EXPECT_FLOAT_EQ(p.b, 1.0f);
    EXPECT_FLOAT_EQ(p.d, -2.0f);
    const D3DXPLANE flat;
    D3DXPlaneNormalize(&p, &flat);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.d, 0.0f);

    // Mirror in z = 5 given unnormalised: (1, 2, 3) -> (1, 2, 7).
    const D3DXPLANE mirror(0, 0, 2, -10);
    D3DXMATRIX m;
    D3DXMatrixReflect(&m, &mirror);
    D3DVECTOR out;
    D3DXVec3TransformCoord(&out, &point, &m);
    expect_vec(out, V(1, 2, 7));
    const D3DXPLANE slanted(1, 1, 0, 0);
    D3DXMatrixReflect(&m, &slanted);
    D3DXVec3TransformCoord(&out, &point, &m);
    expect_vec(out, V(-2, -1, 3));
}

TEST(D3DXMath, ColourAndMatrixStack) {
    const D3DXCOLOR c(D3DCOLOR(0x80FF4000));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.a, 128 / 255.0f, kEps);
    EXPECT_EQ(D3DCOLOR(c), 0x80FF4000u);
    EXPECT_EQ(D3DCOLOR(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);

    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    ASSERT_NE(stack, nullptr);
    expect_mat(*stack->GetTop(), identity());
    EXPECT_EQ(stack->AddRef(), 2u);
    EXPECT_EQ(stack->Release(), 1u);
    EXPECT_EQ(stack->Release(), 0u);
}

}  // namespace
