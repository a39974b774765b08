// The sample scene on the GL device: the sample person walking as an actor
// in the sample room under the sample sky, lit by an ambient light and two coloured
// directional lights, in linear range fog, drawn at two times of the walk.
// Where the fixed-function formulas decide the pixel the picture is checked
// against them: the colour the Direct3D 9 lighting gives the vertices (from
// the material, lights and sources the engine set for the draw, as the
// device recorded them), through the texture stage, blended with the fog
// colour by the range fog factor. The back wall's corners and the sky's
// corners lie at one distance from the camera each, so both are fogged
// evenly and every pixel of them has its face's colour. Between the two
// times only the person changes. With VANTRELLO_IMAGE_DIR set both pictures
// are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/model/sky_box.h"
#include "engine/model/view_fog.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "platform/vmath.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

// Named: the test sources of this folder are compiled together.
namespace sample_scene_gl {

constexpr u32 kClockStart = 1000;
constexpr float kSkySize = 2000;
constexpr float kFogStart = 300, kFogEnd = 6000;
constexpr ColorRGBA kFogColour{0x50, 0x60, 0x70, 0xFF};
constexpr float kEyeHeight = 125;
// The back wall's face towards the room and its colour in the room source.
constexpr float kWallY = 290;
constexpr float kWallColour[3] = {220, 200, 170};
// The day sky's colours as the sky source gives them: a side face (face 3
// is at +y) fades from the zenith colour at its top row to the horizon
// colour at its middle row, over the rows of its 8 x 16 texture.
constexpr float kSkyZenith[3] = {90, 130, 210};
constexpr float kSkyHorizon[3] = {170, 200, 235};
constexpr int kSkyRows = 16;

// The colour of a side face's row as the sample data writes it (whole
// numbers, as in the texture).
float sky_row_colour(int channel, int row) {
    const int horizon_row = kSkyRows / 2;
    if (row >= horizon_row) return kSkyHorizon[channel];
    return float((int(kSkyZenith[channel]) * (horizon_row - row) + int(kSkyHorizon[channel]) * row) / horizon_row);
}

// A side face's texel `v` of the way down from its top edge, filtered
// between the two nearest rows.
float sky_texel(int channel, float v) {
    const float at = v * kSkyRows - 0.5f;
    const int row = int(std::floor(at));
    const float t = at - float(row);
    const int upper = std::clamp(row, 0, kSkyRows - 1), lower = std::clamp(row + 1, 0, kSkyRows - 1);
    return sky_row_colour(channel, upper) * (1 - t) + sky_row_colour(channel, lower) * t;
}

struct Rgb {
    float r, g, b;  // 0..255
};

Rgb rgb_of(D3DCOLOR c) { return {float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)}; }
Rgb rgb_of(const D3DCOLORVALUE& c) { return {c.r * 255, c.g * 255, c.b * 255}; }

// The vertex colour the fixed-function lighting gives a vertex of a draw.
Rgb lit_vertex(const plat::DrawRecord& r, const plat::DecodedVertex& v) {
    const Rgb vertex = rgb_of(v.diffuse);
    if (!r.render_states[D3DRS_LIGHTING]) return vertex;
    const bool has_colour = r.layout.diffuse.offset >= 0;
    auto source = [&](D3DRENDERSTATETYPE state, const D3DCOLORVALUE& material) {
        return r.render_states[state] == D3DMCS_COLOR1 && has_colour ? vertex : rgb_of(material);
    };
    const Rgb ma = source(D3DRS_AMBIENTMATERIALSOURCE, r.material.Ambient);
    const Rgb md = source(D3DRS_DIFFUSEMATERIALSOURCE, r.material.Diffuse);
    const Rgb me = source(D3DRS_EMISSIVEMATERIALSOURCE, r.material.Emissive);
    const Rgb global = rgb_of(r.render_states[D3DRS_AMBIENT]);
    float ambient[3] = {global.r / 255, global.g / 255, global.b / 255};
    float diffuse[3] = {0, 0, 0};
    D3DVECTOR n{v.normal[0], v.normal[1], v.normal[2]}, world_n;
    vector_transform(&world_n, &n, &r.world[0]);
    if (r.layout.normal.offset >= 0 && (world_n.x || world_n.y || world_n.z)) vector_normalize(&world_n);
    for (const plat::DrawLight& l : r.lights) {
        EXPECT_EQ(l.light.Type, D3DLIGHT_DIRECTIONAL) << "the sample scene's lights shine from afar";
        ambient[0] += l.light.Ambient.r, ambient[1] += l.light.Ambient.g, ambient[2] += l.light.Ambient.b;
        if (r.layout.normal.offset < 0) continue;
        D3DVECTOR to_light{-l.light.Direction.x, -l.light.Direction.y, -l.light.Direction.z};
        vector_normalize(&to_light);
        const float k = std::max(0.0f, world_n.x * to_light.x + world_n.y * to_light.y + world_n.z * to_light.z);
        diffuse[0] += k * l.light.Diffuse.r, diffuse[1] += k * l.light.Diffuse.g, diffuse[2] += k * l.light.Diffuse.b;
    }
    return {std::min(255.0f, me.r + ambient[0] * ma.r + diffuse[0] * md.r),
            std::min(255.0f, me.g + ambient[1] * ma.g + diffuse[1] * md.g),
            std::min(255.0f, me.b + ambient[2] * ma.b + diffuse[2] * md.b)};
}

// Stage 0 of a draw on a lit colour and a texel; the later stages must be off.
Rgb texture_stage(const plat::DrawRecord& r, const Rgb& lit, const Rgb& texel) {
    EXPECT_EQ(r.stage_states[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_FALSE(r.render_states[D3DRS_ALPHABLENDENABLE]);
    EXPECT_FALSE(r.render_states[D3DRS_SPECULARENABLE]);
    const bool textured = r.textures[0].texture != nullptr;
    auto arg = [&](DWORD which) {
        switch (which & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE: return textured ? texel : Rgb{255, 255, 255};
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT: return lit;
        default: ADD_FAILURE() << "stage argument " << which; return lit;
        }
    };
    const Rgb a1 = arg(r.stage_states[0][D3DTSS_COLORARG1]), a2 = arg(r.stage_states[0][D3DTSS_COLORARG2]);
    switch (r.stage_states[0][D3DTSS_COLOROP]) {
    case D3DTOP_DISABLE: return lit;
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return {a1.r * a2.r / 255, a1.g * a2.g / 255, a1.b * a2.b / 255};
    default: ADD_FAILURE() << "stage 0 operation " << r.stage_states[0][D3DTSS_COLOROP]; return lit;
    }
}

float as_float(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Linear vertex fog of a vertex `distance` from the eye, as the draw set it.
Rgb fogged(const plat::DrawRecord& r, const Rgb& c, float distance) {
    EXPECT_TRUE(r.render_states[D3DRS_FOGENABLE]);
    EXPECT_EQ(r.render_states[D3DRS_FOGVERTEXMODE], DWORD(D3DFOG_LINEAR));
    EXPECT_TRUE(r.render_states[D3DRS_RANGEFOGENABLE]) << "fog by the distance from the eye";
    const float start = as_float(r.render_states[D3DRS_FOGSTART]), end = as_float(r.render_states[D3DRS_FOGEND]);
    const float f = std::clamp((end - distance) / (end - start), 0.0f, 1.0f);
    const Rgb fog = rgb_of(r.render_states[D3DRS_FOGCOLOR]);
    return {f * c.r + (1 - f) * fog.r, f * c.g + (1 - f) * fog.g, f * c.b + (1 - f) * fog.b};
}

float length(const D3DVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class SampleSceneGlTest : public GlDeviceTest {
protected:
    SampleSceneGlTest() { draw_history = 256; }  // find_draw reads the frame's draws
    void prepare_files() override { datagen::sample_models(sample_source_dir(), tmp.path()); }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        bone_name_res.init_fixed();
        anim.load("ANIM\\", "MAN", false);
        person.load("MODEL\\", "MAN", 0, "MAN", &anim, 0);
        room.load("MODEL\\", "ROOM", 0, nullptr, nullptr, 0);
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        aim_along_y();
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, 0xFF000000u);
        add_group(room.model->mesh, {{-320, -320, -10}, {320, 320, 260}});
        // The person walks on the spot in the room's middle, as an actor of
        // the room's group on the animation clock.
        sys.game_time_ms = kClockStart;
        sys.last_tick_time = kClockStart;
        walker.init();
        walker.def = &person;
        walker.anim = &anim;
        walker.build();
        groups[0]->add_actor(&walker);
        walker.play_animation(&anim, "walk", i32(kClockStart), 1, 0, 0);
        add_lights();
        add_sky();
        view.set_fog_range(kFogStart, kFogEnd);
        view.set_fog_mode(ViewFog::KIND_DEVICE);
        view.set_fog_enabled(1);
        // The frame's background is the fog colour.
        view.set_background_callback([](View*, ColorRGBA* out) { *out = kFogColour; });
    }
    void TearDown() override {
        if (on_gl) {
            for (SceneGroup* g : groups) g->mesh = nullptr;
            walker.free();
            sys.game_time_ms = 0;
            sys.last_tick_time = 0;
            view.free();
            scene.free();
            back.release();
            person.destroy();
            room.destroy();
            anim.release(false);
            bone_name_res.deinit();
        }
        GlDeviceTest::TearDown();
    }
    // The camera in the room's front half at eye height, looking along +y
    // at the back wall's centre.
    void aim_along_y() {
        const D3DVECTOR target{0, kWallY, kEyeHeight};
        for (float heading : {0.0f, float(M_PI / 2), float(M_PI), float(-M_PI / 2)}) {
            scene_test::CameraBasis b = scene_test::aim_view(&view, &scene, target, heading, 0, 540);
            if (b.axis.y > 0.99f) {
                eye = b.eye;
                return;
            }
        }
        FAIL() << "no heading looks along +y";
    }
    void add_group(Plane* mesh, Box3 box) {
        SceneGroup* g = scene.add_group();
        g->init(&box);
        D3DVECTOR centre;
        box.center(&centre);
        Sphere sphere = {centre, length(D3DVECTOR{box.max.x - centre.x, box.max.y - centre.y, box.max.z - centre.z})};
        // The group draws the model's mesh; the model keeps owning it.
        g->set_mesh(mesh, &sphere);
        groups.push_back(g);
    }
    void add_lights() {
        SceneLight* ambient = scene.add_light();
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->color = ColorRGBA{50, 50, 50, 255};
        // A warm light from the left and a cool one from the right, both
        // shining on the back wall.
        const struct {
            ColorRGBA colour;
            float heading;
        } coloured[] = {{{230, 150, 70, 255}, 1.1f}, {{70, 110, 230, 255}, 2.0f}};
        for (const auto& c : coloured) {
            SceneLight* l = scene.add_light();
            l->set_kind(SceneLight::KIND_DIRECTIONAL);
            l->color = c.colour;
            l->intensity = 0.6f;
            l->heading = c.heading;
            l->pitch = 0.6f;
            l->update();
            lights.push_back(l);
        }
    }
    void add_sky() {
        SkyBox* sky = mem_new<SkyBox>();
        sky->setup(false);
        sky->reserve_materials(6);
        for (int f = 0; f < 6; f++) {
            Material& m = sky->materials[f];
            m.init();
            // The sky shines by itself, whatever lights the room.
            m.set_emissive(ColorBGRA{255, 255, 255, 255});
            char name[16];
            std::snprintf(name, sizeof(name), "SKY1%d", f + 1);
            TextureBase* t = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
            ASSERT_NE(t, nullptr) << name;
            m.set_texture(0, t);
            texture_manager.release(t);
        }
        sky->build(kSkySize, 0, SkyBox::kAllFaces);
        sky->invalidate(Plane::CHANGE_ALL);
        sky->upload();
        scene.set_mesh(sky);
        // The sky is centred on the eye, so its corners are equally far.
        view.sky_height_set = 1;
        view.sky_height = eye.z;
    }

    std::vector<u32> frame_at(u32 time, const char* name) {
        sys.game_time_ms = kClockStart + time;
        sys.last_tick_time = kClockStart + time;
        plat::d3d_reset_log();
        view.render(1);
        return read_back_buffer(kWidth, kHeight, name);
    }
    // The screen pixel of a world point.
    bool project(const D3DVECTOR& p, int* x, int* y) {
        D3DVECTOR c, s;
        point_transform(&c, &p, &view.device_view_matrix);
        if (c.z <= 0) return false;
        const D3DMATRIX& m = view.device_projection_matrix;
        const float w = c.x * m._14 + c.y * m._24 + c.z * m._34 + m._44;
        s.x = (c.x * m._11 + c.y * m._21 + c.z * m._31 + m._41) / w;
        s.y = (c.x * m._12 + c.y * m._22 + c.z * m._32 + m._42) / w;
        *x = int(std::lround((s.x + 1) * 0.5f * kWidth - 0.5f));
        *y = int(std::lround((1 - s.y) * 0.5f * kHeight - 0.5f));
        return *x >= 0 && *x < kWidth && *y >= 0 && *y < kHeight;
    }
    // The recorded draw whose vertices include one matching `pick`, and that vertex.
    template <typename Pick>
    static const plat::DrawRecord* find_draw(Pick pick, plat::DecodedVertex* found) {
        for (unsigned i = 0; i < plat::d3d_draw_count(); i++) {
            const plat::DrawRecord* r = plat::d3d_draw(i);
            if (!r) continue;
            for (const plat::DecodedVertex& v : r->vertices)
                if (pick(v)) {
                    *found = v;
                    return r;
                }
        }
        return nullptr;
    }
    static Rgb at(const std::vector<u32>& image, int x, int y) { return rgb_of(image[size_t(y * kWidth + x)]); }

    AnimDef anim{};
    ActorDef person{};
    ActorDef room{};
    Actor walker{};
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
    D3DVECTOR eye{};
    std::vector<SceneGroup*> groups;
    std::vector<SceneLight*> lights;
};

TEST_F(SampleSceneGlTest, LightsFogAndSkyFollowTheFixedFunctionFormulas) {
    for (SceneLight* l : lights)
        ASSERT_GT(l->d3d_light.Direction.y, 0.2f) << "each coloured light reaches the back wall";
    const std::vector<u32> first = frame_at(0, "sample_scene_0ms");
    // Probes keep clear of the person in the middle and of the wall's edges.
    struct Probe {
        D3DVECTOR world;
        const char* what;
    };
    const Probe wall_probes[] = {{{250, kWallY, 60}, "wall right low"},
                                 {{-250, kWallY, 200}, "wall left high"},
                                 {{240, kWallY, 230}, "wall right high"}};

    // The back wall: the room's draw, at one of the wall's vertices.
    plat::DecodedVertex wall_vertex{};
    const plat::DrawRecord* wall = find_draw(
        [](const plat::DecodedVertex& v) {
            return std::fabs(v.position[1] - kWallY) < 0.01f && v.normal[1] < -0.99f && v.position[2] > 1;
        },
        &wall_vertex);
    ASSERT_NE(wall, nullptr) << "the room was drawn";
    EXPECT_EQ(rgb_of(wall_vertex.diffuse).r, kWallColour[0]) << "the wall's colour from the room source";
    ASSERT_EQ(wall->lights.size(), 2u) << "both coloured lights on the device";
    const D3DVECTOR corner{300, kWallY, 0};
    const D3DVECTOR to_corner{corner.x - eye.x, corner.y - eye.y, corner.z - eye.z};
    const Rgb wall_expected =
        fogged(*wall, texture_stage(*wall, lit_vertex(*wall, wall_vertex), {}), length(to_corner));
    // Both lights add to the wall: it is warmer and bluer than ambient light alone makes it.
    EXPECT_GT(wall_expected.r, kWallColour[0] * 0.5f);
    for (const Probe& p : wall_probes) {
        SCOPED_TRACE(p.what);
        int x, y;
        ASSERT_TRUE(project(p.world, &x, &y));
        const Rgb got = at(first, x, y);
        EXPECT_NEAR(got.r, wall_expected.r, 3);
        EXPECT_NEAR(got.g, wall_expected.g, 3);
        EXPECT_NEAR(got.b, wall_expected.b, 3);
    }

    // The sky above the back wall: face 3 (+y), its texel, its lighting and
    // the fog of its corners' distance.
    plat::DecodedVertex sky_vertex{};
    const plat::DrawRecord* sky = find_draw(
        [](const plat::DecodedVertex& v) {
            return std::fabs(v.position[1] - kSkySize) < 0.01f && v.tex[0][0] == 0 && v.tex[0][1] == 0 &&
                   v.position[2] > 0;
        },
        &sky_vertex);
    ASSERT_NE(sky, nullptr) << "the sky was drawn";
    const D3DVECTOR towards{400, kSkySize, 700};
    // The probe meets face 3 at `towards.z` above the eye, the face's
    // middle: its texel lies that far down from the face's top edge.
    const float v = (kSkySize - towards.z) / (2 * kSkySize);
    const Rgb texel{sky_texel(0, v), sky_texel(1, v), sky_texel(2, v)};
    const Rgb sky_expected =
        fogged(*sky, texture_stage(*sky, lit_vertex(*sky, sky_vertex), texel), kSkySize * std::sqrt(3.0f));
    int sx, sy;
    ASSERT_TRUE(project(D3DVECTOR{eye.x + towards.x, eye.y + towards.y, eye.z + towards.z}, &sx, &sy));
    ASSERT_GT(eye.z + towards.z * (kWallY - eye.y) / towards.y, 260) << "the probe looks over the wall";
    const Rgb got = at(first, sx, sy);
    EXPECT_NEAR(got.r, sky_expected.r, 3);
    EXPECT_NEAR(got.g, sky_expected.g, 3);
    EXPECT_NEAR(got.b, sky_expected.b, 3);
    const Rgb fog = rgb_of(kFogColour.color_to_argb());
    EXPECT_GT(std::fabs(got.b - fog.b), 20) << "the sky is fogged only in part";
}

TEST_F(SampleSceneGlTest, BetweenTwoTimesOnlyThePersonMoves) {
    const std::vector<u32> a = frame_at(0, "sample_scene_walk_0ms");
    const std::vector<u32> b = frame_at(250, "sample_scene_walk_250ms");
    // The person's screen box: the corners of a box from below its feet to
    // above its head, a stride to every side.
    int px0 = kWidth, py0 = kHeight, px1 = -1, py1 = -1;
    for (int c = 0; c < 8; c++) {
        int x, y;
        // A corner off the picture still bounds the box.
        project(D3DVECTOR{c & 1 ? 80.0f : -80.0f, c & 2 ? 80.0f : -80.0f, c & 4 ? 200.0f : -5.0f}, &x, &y);
        px0 = std::min(px0, x), px1 = std::max(px1, x), py0 = std::min(py0, y), py1 = std::max(py1, y);
    }
    int changed = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            const size_t i = size_t(y * kWidth + x);
            if (a[i] == b[i]) continue;
            changed++;
            EXPECT_TRUE(x >= px0 && x <= px1 && y >= py0 && y <= py1) << "outside the person at " << x << ", " << y;
        }
    EXPECT_GT(changed, 100) << "the walk moves the person";
}

}  // namespace sample_scene_gl
