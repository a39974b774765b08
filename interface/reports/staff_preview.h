#pragma once
// One column's small 3D view on the uniforms tab: a staff member of one kind
// standing idle in the uniform the restaurant gives that kind, as a man or a
// woman. Its own scene with one white light, a view into the column's
// rectangle and the body and head actors; the head hangs on the body's head
// bone. A new uniform or gender keeps the idle animation where it was.
#include "engine/base/types.h"
#include "game/res/unit_appearance.h"

class Actor;
class ActorList;
class Scene;
class View;

// A view's rectangle on the screen, both corners inside.
struct PreviewRect {
    i32 x1, y1, x2, y2;
};

class StaffPreview {
public:
    enum Gender : u8 { MALE = 1, FEMALE = 2 };

    StaffPreview(PreviewRect rect, i16 staff_kind);
    ~StaffPreview();
    StaffPreview(const StaffPreview&) = delete;
    StaffPreview& operator=(const StaffPreview&) = delete;

    void prepare();
    void clear();
    void render();
    // The look for a uniform and a gender (0 each: unchanged); what changed
    // picks a new pose, body and head.
    UnitAppearance choose_appearance(i16 new_uniform, u8 new_gender);
    void build(const UnitAppearance& look);
    bool shows_person() const { return body != nullptr; }

    i16 kind = 0;
    i16 uniform = 0;
    u8 gender = MALE;
    i16 pose = 1;
    Scene* scene = nullptr;
    View* view = nullptr;
    ActorList* actors = nullptr;
    Actor* body = nullptr;
    Actor* head = nullptr;
    i16 body_model_shown = 0, head_model_shown = 0;
    u8 prepared = 0;

private:
    void remove(Actor*& actor);
};
