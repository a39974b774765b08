#pragma once
// The items that give a restaurant its look rather than a use: lamps that
// light the floor (their radius and intensity, which the view lights from),
// television screens that change their picture while the restaurant is
// open, the coloured arrows the event scripts put over items, and window
// lights that glow by the time of day.
#include "engine/device/device_listener.h"
#include "game/interior/item.h"

class Plane;
class SceneLight;
class Video;

class ItemLight : public Item {
public:
    // Lamps of these types reach half the tuned radius, the others a quarter.
    static constexpr i16 kWideTypeA = 69, kWideTypeB = 71;

    void on_add() override;
    ItemLight* as_light() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    float radius = 0;
    float intensity = 0;
    // The view's point light of the lamp in the lamp's scene group and its
    // copy in the floor's group, valid while the lamp's actor exists.
    SceneLight* light = nullptr;
    SceneLight* floor_light = nullptr;
    i16 light_floor = 0;
};

class ItemTV : public Item {
public:
    static constexpr const char* kPictureBase = "BIG_SCREEN_A";

    ItemTV() = default;
    ~ItemTV() override { release_screen(); }
    ItemTV(const ItemTV&) = delete;
    ItemTV& operator=(const ItemTV&) = delete;

    // The screen's movie player is made (it is never opened) and the TV
    // listens to the device; deleting the TV lets go of both.
    void on_add() override;
    void on_delete() override;
    ItemTV* as_tv() override { return this; }
    i32 save(File& file) override;
    // Sets the screen up again after reading it, as placing it does.
    i32 load(File& file) override;

    // The picture a screen of that id shows at that minute: 1..count while
    // the restaurant is open, else 0 (the base picture). Ids move the
    // changes of one screen 3.19 minutes from the next.
    static i32 picture_at(float minute, i32 item_id, float period, i32 count, bool open);
    // The texture name of a picture: "BIG_SCREEN_A" for 0, else with two digits.
    static void picture_name(i32 picture, char* out, i32 size);
    // The screen step the view runs on the TV's mesh: a changed picture is
    // set on a first material that shows a screen picture.
    void update_screen(Plane* mesh);
    // At resource loading: how many numbered pictures load, and the period.
    static void count_pictures();

    static i32 picture_count;
    static float period;  // game minutes per picture

    u8 picture = 0;
    u32 state = 0;
    Video* movie = nullptr;
    DeviceListener device_listener{};

private:
    void release_screen();
};

class ItemIconArrow : public Item {
public:
    ItemIconArrow* as_icon_arrow() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;
    // A colour that differs in any byte is stored, and the actor coloured
    // again at its next step.
    void set_colour(const u8 rgba[4]);

    u8 colour[4] = {0, 255, 0, 255};
};

class ItemWindowLight : public Item {
public:
    ItemWindowLight* as_window_light() override { return this; }
    i32 save(File& file) override;
    // The effect actor is the view's: a loaded light has none yet.
    i32 load(File& file) override;
    // 0..1: rising from the first mark to the second, full to the third,
    // falling to the fourth.
    float strength(float minute) const;
    // 0..1: a peak halfway between the first two marks and another halfway
    // between the last two.
    float glow(float minute) const;
    // The minute of the last update, when unset or more than five game
    // minutes old, becomes the game clock's.
    void stamp_update();
    // The light's colour into every vertex and material of its effect
    // actor's mesh, once: the actor is marked coloured.
    void apply_colour();

    static constexpr float kUpdateMinutes = 5;

    i32 effect_actor = 0;
    // The direction the light-effect model was last asked for in (never saved).
    u8 light_model_direction = 0;
    u8 colour[4] = {};
    float marks[4] = {360, 660, 900, 1200};
    float last_update = -1;
};
