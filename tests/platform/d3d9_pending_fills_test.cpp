// Clears kept aside until the pixels are read end as the same bytes as
// clears written at once, through every way the kept list shortens itself:
// fills that replace earlier ones, masked fills of one rectangle merging,
// and a list that grows too long being settled early.
#include <cstring>
#include <random>
#include <vector>

#include "d3d9_fixture.h"
#include "platform/src/d3d9/front.h"

namespace {

using d3d9_test::D3D9Test;

constexpr UINT kSize = 16;
constexpr UINT kBpp = 4;

struct Fill {
    RECT rect;
    BYTE set[kBpp];
    BYTE keep[kBpp];
};

// What a clear does to the bytes when written at once.
void fill_now(std::vector<BYTE>& pixels, const Fill& f) {
    for (LONG y = std::max<LONG>(f.rect.top, 0); y < std::min<LONG>(f.rect.bottom, kSize); ++y)
        for (LONG x = std::max<LONG>(f.rect.left, 0); x < std::min<LONG>(f.rect.right, kSize); ++x)
            for (UINT b = 0; b < kBpp; ++b) {
                BYTE& p = pixels[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * kBpp + b];
                p = BYTE((p & f.keep[b]) | f.set[b]);
            }
}

class PendingFillsTest : public D3D9Test {
protected:
    void SetUp() override {
        D3D9Test::SetUp();
        ASSERT_EQ(
            device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr),
            D3D_OK);
        surface = dynamic_cast<plat::SurfaceImpl*>(plain);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->pitch, kSize * kBpp);
    }
    void TearDown() override {
        if (plain) plain->Release();
        D3D9Test::TearDown();
    }

    // The bytes a lock shows.
    std::vector<BYTE> locked_bytes() {
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(plain->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<BYTE> out(kSize * kSize * kBpp);
        if (locked.pBits) std::memcpy(out.data(), locked.pBits, out.size());
        plain->UnlockRect();
        return out;
    }

    IDirect3DSurface9* plain = nullptr;
    plat::SurfaceImpl* surface = nullptr;
};

TEST_F(PendingFillsTest, KeptClearsReadAsClearsWrittenAtOnce) {
    std::mt19937 random(1234);
    auto pick = [&](UINT n) { return static_cast<LONG>(random() % n); };
    std::vector<BYTE> expected(kSize * kSize * kBpp, 0);
    const RECT whole = {0, 0, kSize, kSize};
    for (int step = 0; step < 2000; ++step) {
        Fill f;
        switch (pick(4)) {
        case 0:  // the whole surface, the usual frame clear
            f.rect = whole;
            break;
        case 1:  // the same rectangle again, so masked fills merge
            f.rect = {2, 3, 9, 11};
            break;
        default: {  // anywhere, partly outside the surface too
            const LONG x = pick(kSize + 4) - 2, y = pick(kSize + 4) - 2;
            f.rect = {x, y, x + 1 + pick(kSize), y + 1 + pick(kSize)};
        }
        }
        const bool masked = pick(2) == 0;
        for (UINT b = 0; b < kBpp; ++b) {
            f.keep[b] = masked ? BYTE(random()) : 0;  // a depth clear keeping the stencil, say
            f.set[b] = BYTE(random());
        }
        surface->pending.add(*surface, f.rect, f.set, f.keep);
        fill_now(expected, f);
        // Reads now and then settle what was kept so far.
        if (step % 97 == 0) {
            ASSERT_EQ(locked_bytes(), expected) << "after step " << step;
        }
    }
    EXPECT_EQ(locked_bytes(), expected);
    EXPECT_TRUE(surface->pending.empty());
}

// Whole-surface clears replace each other and reach the bytes only when
// something reads them.
TEST_F(PendingFillsTest, WholeClearsReachTheBytesOnlyWhenRead) {
    const BYTE none[kBpp] = {};
    for (BYTE v = 1; v <= 50; ++v) {
        const BYTE set[kBpp] = {v, v, v, v};
        surface->pending.add(*surface, {0, 0, kSize, kSize}, set, none);
    }
    // Nothing reached the bytes yet; a read sees the last clear.
    EXPECT_EQ(surface->bytes[0], 0);
    const std::vector<BYTE> bytes = locked_bytes();
    EXPECT_EQ(bytes.front(), 50);
    EXPECT_EQ(bytes.back(), 50);
}

}  // namespace
