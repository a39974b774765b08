#pragma once
// The performance stage: a small 3D scene of its own, drawn over everything
// at the very end of each drawn frame, where short-lived effect objects
// (`Performer`s) show up at a screen point after a delay, stay for a while
// or fly to another screen point along a line or a curve, wait there and go.
// The tile game uses it for its effects. Times are the game's milliseconds
// (they stand still while the game is paused); step sizes follow the real
// duration of the tick.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/scene/camera_params.h"
#include "engine/math/vector.h"

class Actor;
class BmpRes;
class Scene;
class SceneGroup;
class TextureBase;
class View;

// A performer's screen position in pixels.
struct StagePoint {
    i32 x = 0, y = 0;
    bool operator==(const StagePoint&) const = default;
};

class Performer : public Object {
public:
    enum Move : i32 { MOVE_NONE = 0, MOVE_STAY = 1, MOVE_LINE = 2, MOVE_CURVE = 3 };
    static constexpr i32 kSoundMax = 10;
    static constexpr i32 kBitmapNameMax = 8;
    static constexpr i32 kUnmeasured = -1;

    void deinit() override;
    // Performers are seen from 20000 units.
    bool get_draw_distance(const ObjectDistances& view, float* distance) override;
    // Nothing calls these two: the named animation of the performer's set
    // (a unique model's own), and the sound played as it shows, kept only
    // when the sound table has it.
    void play_animation(const char* name);
    void set_sound(const char* name);

    // The cubic Bezier from the start through the two control points to the
    // target, in pixels, truncated.
    StagePoint curve_point(float t) const;

    Actor* actor = nullptr;
    i32 model = 0;
    i32 emitter = 0;
    i32 particles = 0;
    char sound[kSoundMax + 1] = {};
    u8 built = 0;
    i32 start_time = 0;
    i32 end_time = 0;  // -1 until a moving performer arrives
    i32 key = 0;
    u8 item_model = 0;
    u8 shown = 0;
    i32 move = MOVE_NONE;
    D3DVECTOR target_point{};
    StagePoint current, start, target;
    StagePoint control[2];
    float parameter = 0, parameter_step = 0;
    i32 step_length = kUnmeasured;  // squared pixels
    float measured_parameter = 0;
    float line_step_x = 0, line_step_y = 0;
    i32 line_steps = 0, line_step_counter = 0;
    i32 wait = 0;
    u8 has_bitmap = 0;
    BmpRes* bitmap_set = nullptr;
    char bitmap_name[kBitmapNameMax + 1] = {};
    i32 bitmap_width = 0, bitmap_height = 0;
};

// What `PerformanceStage::add` is given; a target of (-1, -1) means no move.
struct PerformerSpec {
    const char* model = nullptr;
    const char* particle_script = nullptr;
    i32 x = 0, y = 0;
    i32 delay = 0;
    i32 duration = 0;
    i32 target_x = -1, target_y = -1;
    i32 wait = 0;
    bool curved = false;
    const char* bitmap = nullptr;
    BmpRes* bitmap_set = nullptr;
    i32 bitmap_width = 0, bitmap_height = 0;
};

class PerformanceStage {
public:
    // Pixels per second of a straight move: 15 pixels a tick at 30 ticks a second.
    static constexpr i32 kLinePixelsPerSecond = 15 * 30;
    static constexpr u32 kMaxTickMs = 1000;
    // Squared pixels within which a curve step counts as the measured one.
    static constexpr i32 kStepTolerance = 10;
    // The search for a curve step halves its width at most this often and
    // then takes its last candidate.
    static constexpr i32 kMaxCurveHalvings = 32;
    static constexpr const char* kPlaceholderItem = "Sculpture-04";
    static constexpr const char* kPictureTexture = "INGRPREV";

    PerformanceStage() { performers.init(i32(sizeof(Performer*)), kGrowStep, 0); }
    ~PerformanceStage() { deinit(); }
    PerformanceStage(const PerformanceStage&) = delete;
    PerformanceStage& operator=(const PerformanceStage&) = delete;

    void init();
    void deinit();
    // Its key.
    i32 add(const PerformerSpec& spec);
    void remove(i32 key);
    void process();
    void draw();
    void set_camera(const CameraParams* camera);
    void get_camera(CameraParams* camera) const;

    Performer* get(i32 i) const {
        return i >= 1 && i <= performers.count ? *static_cast<Performer**>(performers.get(i)) : nullptr;
    }
    i32 count() const { return performers.count; }
    // The straight move's pixels per tick for a tick of `tick_ms` real
    // milliseconds; a tick of 0 ms counts as 1 ms.
    static float line_speed(u32 tick_ms);
    // The number of ticks of a straight move of `pixels` at `speed`.
    static i32 line_step_count(i32 pixels, float speed);

    u8 initialised = 0;
    View* view = nullptr;
    Scene* scene = nullptr;
    SceneGroup* group = nullptr;
    i32 next_key = 1;
    TextureBase* picture_texture = nullptr;
    BmpRes* picture_set = nullptr;

private:
    static constexpr i32 kGrowStep = 8;

    void build(Performer* p, const PerformerSpec& spec);
    // The performer's effect of the particle script (none when the scripts
    // lack it), in the stage's group and following the performer's actor.
    void start_particles(Performer* p, const char* script);
    // The world point under a screen point: the view ray's x and y at height 0.
    D3DVECTOR ground_point(const StagePoint& at);
    void move_actor(Performer* p, const StagePoint& at);
    void show(Performer* p);
    // One tick of a moving performer; true when it has arrived.
    bool step_line(Performer* p);
    bool step_curve(Performer* p);
    // Removes entry i of the list.
    void remove_at(i32 i);

    DynArray performers;  // Performer pointers, in the order they were added
};

extern PerformanceStage performance_stage;
