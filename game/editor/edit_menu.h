#pragma once
// The developers' editor menu: a tree of small buttons over the 3D view.
// The root lies almost wholly off the left edge of the screen, so its
// children form a column down the left side; a click on an item closes its
// siblings' sub-menus, opens its own and runs its command with the item, the
// item's value choosing the command's variant. Only the developer switch
// (F11) shows the two menus, one over the city view and one over the place
// view; nothing in the game's own menus leads here.
#include <initializer_list>

#include "engine/base/dyn_array.h"
#include "engine/ui2d/button.h"

class EditMenuItem;
class TextureBase;

// A command of the editor, run with the item that was clicked.
using EditCommand = void (*)(EditMenuItem* item);

// What an item shows and runs.
struct EditItemSpec {
    const char* caption = "";
    const char* help_title = "";
    const char* help_text = "";
    i32 value = 0;
    const char* user_text = nullptr;
    EditCommand command = nullptr;
};

class EditMenuItem : public Button2D {
public:
    static constexpr i32 kWidth = 84;
    static constexpr i32 kHeight = 26;
    // A sub-menu's column starts one pixel right of its item and steps one
    // pixel more than an item's height.
    static constexpr i32 kChildDx = kWidth + 1;
    static constexpr i32 kChildStep = kHeight + 1;
    static constexpr i32 kChildGrowStep = 5;

    static constexpr u32 kSelectedColour = 0xFFBBDDFF;
    static constexpr u32 kOverColour = 0xFFCC8888;
    static constexpr u32 kIdleColour = 0x8800FF77;
    static constexpr u32 kFrameColour = 0xFF000000;
    static constexpr u32 kCaptionColour = 0xFF003366;
    static constexpr u32 kTitleColour = 0xFFFFFFFF;

    EditMenuItem();
    ~EditMenuItem();
    EditMenuItem(const EditMenuItem&) = delete;
    EditMenuItem& operator=(const EditMenuItem&) = delete;

    // A new item owning `children` (null entries are skipped).
    static EditMenuItem* make(const EditItemSpec& spec, std::initializer_list<EditMenuItem*> children = {});
    void add_child(EditMenuItem* child);
    EditMenuItem* child(i32 i) const;  // 0-based; null outside

    // Places the item at (x, y), draws it and, while it is open, its
    // sub-menu beside it.
    void disp(i32 pass, i32 x, i32 y);
    static bool draw(Button2D* button, i32 pass);
    // True when the item or its open sub-menu used this tick's input.
    bool detect();
    // Closes the sub-menu and deselects its items, all the way down.
    void collapse();
    // Closes and deselects the sub-menu's items; the sub-menu stays open.
    void close_children();
    void expand();

    i32 value = 0;
    const char* user_text = nullptr;
    EditMenuItem* parent = nullptr;
    DynArray children;  // EditMenuItem pointers
    i32 child_count = 0;
    u8 expanded = 0;
    EditCommand command = nullptr;
};

class EditMenu {
public:
    // The root's place: its children fall at x = 20 from y = 30 down.
    static constexpr i32 kRootX = -65;
    static constexpr i32 kRootY = 30;

    EditMenu() = default;
    ~EditMenu() { set_root(nullptr); }
    EditMenu(const EditMenu&) = delete;
    EditMenu& operator=(const EditMenu&) = delete;

    // Deletes the old tree; the new root comes open.
    void set_root(EditMenuItem* item);
    void disp(i32 pass);
    bool detect();

    EditMenuItem* root = nullptr;
    // The shadow picker's texture (its size is the clickable area) and scale.
    TextureBase* picker_texture = nullptr;
    float picker_scale = 1.0f;
};

extern EditMenu city_edit_menu;
extern EditMenu place_edit_menu;
