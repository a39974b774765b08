/*
 * Runs the sample writers one after another over the same source and output folders. The steps
 * pass no values to each other here; what they share is the output tree. Nothing is caught, so an
 * exception from one step ends the whole build, leaving the files of earlier steps in place and
 * the later steps not run.
 */
#include "tools/datagen/sample.h"

#include <filesystem>

#include "tools/datagen/city_file_writer.h"
#include "tools/datagen/codepage_writer.h"
#include "tools/datagen/credits_writer.h"
#include "tools/datagen/cursor_writer.h"
#include "tools/datagen/firm_layout_writer.h"
#include "tools/datagen/floor_file_writer.h"
#include "tools/datagen/floor_map_writer.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/game_play_writer.h"
#include "tools/datagen/help_writer.h"
#include "tools/datagen/light_writer.h"
#include "tools/datagen/map_item_writer.h"
#include "tools/datagen/opinion_writer.h"
#include "tools/datagen/particle_script_writer.h"
#include "tools/datagen/picture_writer.h"
#include "tools/datagen/road_lane_writer.h"
#include "tools/datagen/scenario_writer.h"
#include "tools/datagen/script_archive_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/tex_script_writer.h"
#include "tools/datagen/tutorial_writer.h"
#include "tools/datagen/txr_writer.h"

namespace datagen {

void sample_all(const std::string& src, const std::string& out) {
    // Creates the output folder as well as RESOURCE under it, and accepts folders that already
    // exist, so a build can run again over an earlier one.
    std::filesystem::create_directories(out + "/RESOURCE");
    sample_codepage(src, out);
    sample_game_sets(src, out);
    sample_text_tables(src, out);
    sample_cursors(src, out);
    sample_help(src, out);
    sample_game_play(src, out);
    sample_pictures(src, out);
    sample_fonts(src, out);
    sample_models(src, out);
    sample_script_archives(src, out);
    sample_road_lanes(src, out);
    sample_particle_scripts(src, out);
    sample_texture_scripts(src, out);
    sample_map_items(src, out);
    sample_item_layouts(src, out);
    sample_floor_files(src, out);
    sample_firm_layouts(src, out);
    // Throws when a map names a ground material that has no picture, which stops the build before
    // the steps below.
    sample_city_maps(src, out);
    sample_floor_maps(src, out);
    sample_city_files(src, out);
    sample_lights(src, out);
    sample_campaigns(src, out);
    sample_opinions(src, out);
    sample_sounds(src, out);
    // The one step without a source folder: the movies are generated, not converted.
    sample_movies(out);
    sample_tutorials(src, out);
    sample_credits(src, out);
}

}  // namespace datagen
