#pragma once
// The detail panel of a placed item, opened by a double click on it in the
// city view: a dining table (or a chair of its set) with the choice of the
// amenity on its top, for this table or wider; a light with its intensity
// and reach; any other equipment with its ratings and status. Shows the
// object turning in 3D with its resale value. Changes go through the
// floors: amenities are bought and the replaced ones sold back.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"
#include "interface/model_preview.h"

class BmpRes;
class Floor;
class Item;
class TextureBase;
struct ItemInfo;

class ItemDetailPanel : public Frame2D {
public:
    enum Mode : u8 { MODE_TABLE = 1, MODE_LIGHT = 2, MODE_OTHER = 3 };
    // Which tables or lights a change reaches.
    enum Action : i8 { THIS_ONE = 0, SAME_MODEL = 1, WHOLE_RESTAURANT = 2, WHOLE_FRANCHISE = 3 };
    static constexpr i32 kActionNameLength = 51;
    static constexpr i32 kVisibleAmenities = 3;
    static constexpr i32 kListGrow = 10;
    static constexpr i32 kBarLength = 93;

    // One entry of the amenity list: entry 0 stands for none (info -1).
    struct Amenity {
        Button2D* button;
        i16 info;
        // The amenity's icon ("_" and its model's name), looked up once when
        // the list is built; null when there is none.
        TextureBase* icon;
    };
    // One amenity cell whose content a confirm changes.
    struct Change {
        i16 floor;
        i16 x, y;
        i32 present;  // the item now there; 0 none
    };

    ItemDetailPanel() = default;
    ~ItemDetailPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open(u8 mode, i16 item);
    void close();
    void process();
    void render_preview();
    void disp_amenity_list(i32 pass);

    Item* item() const;
    void free_amenities();
    void put_amenity_icon(const Amenity* a, i32 x1, i32 y1, i32 x2, i32 y2);
    void build_amenities();
    void build_preview();
    i32 action_count() const;
    void step_action(i32 by);
    // The table's amenity cells; answers how many (0 without a table).
    static i32 amenity_cells(const Item& table, i32 cells[2][2]);
    // Confirm in table mode: false (with the pop-up) when the cash does not
    // cover it; nothing changes then.
    bool apply_amenity();
    void apply_light();
    float resale_value() const;
    const char* status_line() const;
    const ItemInfo* chosen_amenity() const;

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D close_button, confirm_button, next_action_button, previous_action_button, previous_amenity_button,
        next_amenity_button;
    VSlider2D amenity_scroll;
    HSlider2D intensity_slider, radius_slider;
    DynArray amenities;  // Amenity, buttons owned
    Button2D action_rows[4];
    ModelPreview preview;
    i8 action = 0;
    u8 mode = MODE_OTHER;
    i16 item_id = 0;
    i16 cells[2][2] = {};
    char action_names[8][kActionNameLength] = {};
    u8 action_list_open = 0, amenity_list_open = 0;
    i8 amenity_sel = 0;
    i16 comfort_bar = 0, decoration_bar = 0;
    PopUpWin message;
    u32 hide_time = 0;
    u32 last_process_time = 0;
};

extern ItemDetailPanel item_detail_panel;
extern BmpRes item_detail_panel_res;
