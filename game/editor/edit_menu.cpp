// The editor menu's items: their look (a translucent green box, light blue
// while chosen, dull red under the mouse), their placing in columns, and
// the click that opens a sub-menu and runs a command.
#include "game/editor/edit_menu.h"

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

Font2D& item_font() { return font_verdana_10; }
// Glyphs in the colour asked for: the plain modes keep the font's own white.
constexpr DrawModes kCaptionModes = {1, 2, 0};

}  // namespace

// The elements are pointers to items, not items, so add_child appends the address of its pointer
// and child() reads back through a double pointer.
EditMenuItem::EditMenuItem() { children.init(i32(sizeof(EditMenuItem*)), kChildGrowStep, 0); }

EditMenuItem::~EditMenuItem() {
    // An item owns its children, and deleting one deletes its own children in turn. This must come
    // before the release, while the array still holds the pointers.
    for (i32 i = 0; i < child_count; ++i) mem_delete(child(i));
    children.release();
    child_count = 0;
    deinit();
}

EditMenuItem* EditMenuItem::make(const EditItemSpec& spec, std::initializer_list<EditMenuItem*> kids) {
    EditMenuItem* item = mem_new<EditMenuItem>();
    item->create_custom(0, 0, kWidth, kHeight, &EditMenuItem::draw, {.scale = 0});
    item->set_caption(spec.caption, &item_font(), {.colour = kTitleColour});
    item->set_help_text(spec.help_title, spec.help_text);
    item->value = spec.value;
    item->user_text = spec.user_text;
    item->command = spec.command;
    for (EditMenuItem* kid : kids)
        if (kid) item->add_child(kid);
    return item;
}

void EditMenuItem::add_child(EditMenuItem* kid) {
    kid->parent = this;
    children.append(&kid);
    child_count = children.count;
}

EditMenuItem* EditMenuItem::child(i32 i) const {
    if (i < 0 || i >= child_count) return nullptr;
    // Children count from 0 here but the array's elements from 1, so child(0) fetches element 1.
    return *static_cast<EditMenuItem**>(children.get(i + 1));
}

void EditMenuItem::disp(i32 pass, i32 x, i32 y) {
    move(i16(x), i16(y), i16(x + kWidth), i16(y + kHeight), 0);
    Button2D::disp(pass);
    if (!expanded) return;
    // An open item at (20, 57) puts its children at x = 105 and y = 57, 84, 111 and so on.
    for (i32 i = 0; i < child_count; ++i) child(i)->disp(pass, x + kChildDx, y + kChildStep * i);
}

bool EditMenuItem::draw(Button2D* button, i32 pass) {
    // Pass 7 draws everything in one call; any other pass with bit 1 is refused. Otherwise bit 2
    // draws the box with its frame and bit 4 the caption.
    if ((pass & 1) && pass != 7) return false;
    const i16* r = button->draw_rect;
    u32 fill = kIdleColour;
    if (button->down)
        fill = kSelectedColour;
    else if (input_device.is_mouse_in_area(r[0], r[1], r[2], r[3]))
        fill = kOverColour;
    if (pass & 2) {
        canvas.put_texture(r[0], r[1], r[2], r[3], nullptr, {.colour = fill}, 3);
        canvas.draw_line(r[0], r[1], r[2], r[1], kFrameColour, kFrameColour);
        canvas.draw_line(r[2], r[1], r[2], r[3], kFrameColour, kFrameColour);
        canvas.draw_line(r[2], r[3], r[0], r[3], kFrameColour, kFrameColour);
        canvas.draw_line(r[0], r[3], r[0], r[1], kFrameColour, kFrameColour);
    }
    if ((pass & 4) && button->caption[0] && button->caption_font) {
        const i32 dy = button->down ? 1 : 0;
        button->caption_font->center_paragraph(r[0], r[1] + dy, r[2], r[3] + dy, button->caption, kCaptionColour,
                                               {.gap = 2, .modes = kCaptionModes});
    }
    return true;
}

void EditMenuItem::close_children() {
    for (i32 i = 0; i < child_count; ++i) {
        EditMenuItem* kid = child(i);
        // Deselects the child and closes what lies below it; collapse and close_children call each
        // other down to the items without children.
        kid->down = 0;
        kid->collapse();
    }
}

void EditMenuItem::collapse() {
    expanded = 0;
    close_children();
}

void EditMenuItem::expand() {
    close_children();
    expanded = 1;
}

bool EditMenuItem::detect() {
    const i16* r = draw_rect;
    if (input_device.release_in_area(r[0], r[1], r[2], r[3], 0) &&
        input_device.is_mouse_in_area(r[0], r[1], r[2], r[3])) {
        // The parent closes this item along with its siblings, clearing `down` and `expanded`, so
        // both must be set after this step and not before it.
        if (parent) parent->close_children();
        expand();
        down = 1;
        if (command) command(this);
        return true;
    }
    // Button 2 over an item changes nothing but still counts as used, so a caller can keep it from
    // the view behind the menu.
    if (input_device.button_in_area(r[0], r[1], r[2], r[3], 2) ||
        input_device.single_press_in_area(r[0], r[1], r[2], r[3], 2) ||
        input_device.release_in_area(r[0], r[1], r[2], r[3], 2))
        return true;
    // The children of a closed item are not drawn, so they must not take clicks either.
    if (!expanded) return false;
    for (i32 i = 0; i < child_count; ++i)
        if (child(i)->detect()) return true;
    return false;
}

void EditMenu::set_root(EditMenuItem* item) {
    mem_delete(root);
    root = item;
    if (!root) return;
    root->down = 0;
    root->parent = nullptr;
    // The root opens here without a click, which is what shows the first column.
    root->expand();
}

void EditMenu::disp(i32 pass) {
    if (root) root->disp(pass, kRootX, kRootY);
}

bool EditMenu::detect() { return root && root->detect(); }
