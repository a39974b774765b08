#pragma once
// The title menu's data from the sample set, written into a test's working
// folder: the game sets (the menu's bitmap set in INTERFAC), the text
// tables, the interface pictures and the fonts; then the pieces the menu
// draws with loaded, and released again after the test.
#include <string>

#include "engine/base/game_set.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "interface/frontend/main_menu.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/picture_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/txr_writer.h"

inline void write_title_data(const std::string& dir) {
    const std::string src = sample_source_dir();
    datagen::sample_game_sets(src, dir);
    datagen::sample_text_tables(src, dir);
    datagen::sample_pictures(src, dir);
    datagen::sample_fonts(src, dir);
}

// After the device and the texture manager started.
inline void load_title_pieces() {
    game_set.init();
    main_menu_res.load("MAINMENU");
    text_basic.load("RESOURCE\\T_BASIC.TXR");
    for (const FontSpec& spec : font_specs)
        if (spec.font == &font_verdana_10) spec.font->init(spec.layout);
}

inline void release_title_pieces() {
    Frame2D::close(&main_menu);
    font_verdana_10.free();
    text_basic.deinit();
    main_menu_res.free();
    game_set.deinit();
}
