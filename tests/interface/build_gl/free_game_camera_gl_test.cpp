// Where the camera of a free game in Paris may go as a player scrolls it.
// On the street a scroll towards any edge of the map ends there with the
// eye over the city, so the screen's lower edge shows the city's ground
// rather than the pale sky beyond it; inside the player's restaurant the
// camera's target keeps over the building, so scrolling at the screen's
// edge while furnishing never slides the room off the screen. The pictures
// go to VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5
// core.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/cityview/cam_man.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kMapCellUnits = 256.0f;
// The sky the view clears to beyond the ground.
constexpr u32 kSkyClear = 0xCCEEFF;

class FreeGameCameraGlTest : public PanelPictureTest {
protected:
    static CameraParams current() {
        CameraParams c;
        city_view.view->get_camera(&c);
        return c;
    }
    // The camera set as a finished glide would leave it.
    static void put(const CameraParams& c) {
        CameraParams copy = c;
        city_view.cam_man->progress = 1.0f;
        city_view.view->set_camera(&copy);
    }
    static D3DVECTOR eye_of(const CameraParams& c) {
        CameraEyeTarget e;
        e.from_params(c);
        return e.eye;
    }
    i32 sky_in_rows(const std::vector<u32>& px, i32 y1, i32 y2) const {
        return count(px, 0, y1, W - 1, y2, [](u32 c) { return near(c, kSkyClear, 8); });
    }
};

TEST_F(FreeGameCameraGlTest, AScrollTowardsAnyEdgeStopsWithTheEyeOverTheCity) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(start_free_game());
    ASSERT_EQ(city_view.current_firm(), nullptr) << "the start leaves the camera on the street";
    const City& paris = *city_view.current_city();
    const float width = float(paris.width) * kMapCellUnits, height = float(paris.height) * kMapCellUnits;
    // The camera far out beyond each edge, as far back and as low as it may
    // stand, looking in across the city.
    struct Case {
        const char* name;
        float x, y, heading;
    } cases[] = {
        {"west", -6000.0f, height / 2, 0.0f},
        {"east", width + 6000.0f, height / 2, kHalfTurn},
        {"south", width / 2, -6000.0f, kHalfTurn / 2},
        {"north", width / 2, height + 6000.0f, -kHalfTurn / 2},
    };
    // The bound planes of the sample cities stand a cell beyond the grid.
    const float margin = kMapCellUnits + 1.0f;
    for (const Case& k : cases) {
        CameraParams c = current();
        c.target = D3DVECTOR{k.x, k.y, 0.0f};
        c.heading = k.heading;
        c.pitch = 0.0f;
        c.distance = 1e6f;
        city_view.clamp_camera(&c);
        const D3DVECTOR eye = eye_of(c);
        for (const D3DVECTOR& p : {c.target, eye}) {
            EXPECT_GE(p.x, -margin) << k.name;
            EXPECT_LE(p.x, width + margin) << k.name;
            EXPECT_GE(p.y, -margin) << k.name;
            EXPECT_LE(p.y, height + margin) << k.name;
        }
        if (k.heading == 0.0f) {
            put(c);
            const std::vector<u32> px = picture("street_at_the_west_edge");
            // The lower third of the screen lies nearest the eye: ground of
            // the city, no sky.
            EXPECT_LT(sky_in_rows(px, 2 * H / 3, H - 1), W * H / 3 / 100) << "the void below the eye";
        }
    }
}

TEST_F(FreeGameCameraGlTest, InsideTheRestaurantAScrollKeepsTheTargetOverTheBuilding) {
    if (!on_gl) GTEST_SKIP();
    Firm* firm = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
    const float cx = firm->position.x, cy = firm->position.y;
    const float half = std::hypot(float(firm->footprint_width()), float(firm->footprint_height())) * kMapCellUnits / 2;
    // The cursor held at each edge of the screen until the camera can go no
    // farther: the step that reaches the clamp is the farthest.
    for (const float heading : {0.0f, kHalfTurn / 2, kHalfTurn, -kHalfTurn / 2}) {
        CameraParams c = current();
        c.target = D3DVECTOR{cx + 20000.0f * std::cos(heading), cy + 20000.0f * std::sin(heading), c.target.z};
        c.heading = heading + kHalfTurn / 3;
        city_view.clamp_camera(&c);
        const float off = std::hypot(c.target.x - cx, c.target.y - cy);
        EXPECT_LE(off, half + 64.0f * std::sqrt(2.0f)) << "heading " << heading;
    }
    CameraParams c = current();
    c.target = D3DVECTOR{cx + 20000.0f, cy, c.target.z};
    city_view.clamp_camera(&c);
    put(c);
    const std::vector<u32> px = picture("restaurant_scrolled_to_its_edge");
    // The room still fills the middle of the screen.
    EXPECT_LT(sky_in_rows(px, H / 3, 2 * H / 3), W * H / 3 / 10);
}

}  // namespace
