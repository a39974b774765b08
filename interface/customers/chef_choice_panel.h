#pragma once
// The conversation's chef choice: a centred window with one face per chef
// of the restaurant; a click on a face makes that chef the one who speaks
// in the customer conversation, with a new portrait. A scroll bar under
// the faces runs over all of them, six at a time.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/panel_layout.h"

class BmpRes;
class TextureBase;
class UnitChef;

class CustomerDialogSelectChefPanel : public CentredPanel<464, 256> {
public:
    static constexpr i32 kShownFaces = 6, kFaceStep = 72;
    // Faces the window keeps; chefs beyond are left out.
    static constexpr i32 kMaxChefs = 30;
    static constexpr i32 kFaceNameLength = 8;

    struct Face {
        Button2D button;
        i16 chef = 0;  // unit id
        u8 selected = 0;
    };

    bool init() override;
    bool deinit() override;
    bool detect(u8 taken) override;
    bool disp(i32 pass) override;

    void open();
    void close();
    void process();
    void build_chef_buttons();
    UnitChef* chef_of_button(i32 n) const;  // 1-based
    // The face picture of a chef: its whole-body model's name, "SPECIAL" for
    // a head made for the person, else the head model's name from its first '0' on
    // (or its first eight characters without a '0'). Valid until the next call.
    static const char* face_name(const UnitChef& chef);
    i32 first_face() const { return chef_slider.value; }

    Button2D close_button;
    HSlider2D chef_slider;
    i16 selected = 0;
    Face faces[kMaxChefs];
    i32 face_count = 0;
    TextureBase* face_texture = nullptr;

private:
    void pick(i32 n);
    void release_face_texture();
    static bool draw_face(Button2D* button, i32 pass);
    static bool draw_slider(Slider2D* slider, i32 pass);
};

extern CustomerDialogSelectChefPanel customer_dialog_select_chef_panel;
extern BmpRes customer_select_chef_res;
extern BmpRes chef_face_res;
// The chefs' small faces (CFACES) and portraits (CHEFPORT), named by their unique models.
extern BmpRes chef_face_small_res;
extern BmpRes chef_portrait_res;
