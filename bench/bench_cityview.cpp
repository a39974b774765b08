// The city view on the sample title city. First on the GL backend at
// 640 x 480, or the size `--gl_size=WIDTHxHEIGHT` asks (surfaceless EGL, the
// software rasteriser where that is what the machine has): the title game
// built as the program builds it, the city view entered with the title menu
// put away and the default camera, and per iteration one city frame drawn as
// the main loop draws it and waited for; draws per frame, frames per second
// and the process's processor time per frame are counted; then the same
// frame with 200 pedestrians near the camera, over Paris in a free game,
// with a restaurant the build wizard has just put on the 3 x 3 plot shown
// cut open at its street floor, and over the sample set's year in Rome
// loaded with its restaurant shown. Then the program's own
// start on the headless device (the game's start-up up to its main loop) and
// per iteration one tick of the main loop with the title city loaded: ticks
// per second, draws per tick, and the tracked heap's blocks and the process's
// allocations per tick (0 in steady state); the same tick with an editing
// mode's guides (overlay quads and markers) added before it, and in the
// city-box marking mode with ten boxes drawn; the traffic
// step: one city step (which steps the pedestrians) and the car array's step
// with 45 cars and 200 pedestrians in groups, no drawing; the 200
// pedestrians stepped on their own, steps per second and allocations per
// step; and last the free game in Paris with the wizard's new restaurant
// shown cut open: one tick of the main loop over it, the same tick while a
// table or a table set is placed on it, and the meshes of its 48 x 48
// street floor, with rooms drawn on it, built again from its cells. Very
// last, the sample set's year in Rome, made, saved and loaded as a player
// loads it, and one tick of the main loop over it at the top speed with
// its restaurant at a lunch crowd of 20 people.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/bench_support.h"
#include "engine/app/config.h"
#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/base/async_file.h"
#include "engine/base/config_file.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "game/city/city.h"
#include "game/business/firm.h"
#include "game/state/game_clock.h"
#include "game/business/group.h"
#include "game/city/city_box.h"
#include "game/city/city_map.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/business/company_recipe.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_management.h"
#include "game/flow/game_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/roads/car_array.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "interface/business/end_of_month_report.h"
#include "game/roads/road_network.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/hud_panels.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "engine/scene/view.h"
#include "engine/scene/plane_blend.h"
#include "platform/clock.h"
#include "platform/d3dx9math.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tests/support/aged_world.h"
#include "tests/support/heap_allocations.h"
#include "interface/business/upgrade_exterior_panel.h"

namespace {

// The GL frames' size: the smallest by default, so that the quick `bench`
// run stays quick; the figures compare the size a player plays at.
UINT gl_width = 640, gl_height = 480;
constexpr int kWarmUpFrames = 4;
constexpr int kWarmUpTicks = 32;
constexpr u32 kSeed = 2024;

unsigned draw_calls() {
    return plat::d3d_call_count(plat::D3DCall::DrawPrimitive) +
           plat::d3d_call_count(plat::D3DCall::DrawIndexedPrimitive);
}

auto per_iteration(double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); }

// ---- the GL frame ------------------------------------------------------------

// The free game in Paris with its new restaurant, made once on GL.
bool gl_restaurant = false, gl_restaurant_tried = false;

// The device on EGL at 640 x 480 and the title game in the city view, as the
// city view's pixel test builds it.
bool start_gl() {
    const char* why = "";
    if (!plat::d3d_use_egl_backend(&why)) {
        std::fprintf(stderr, "bench_cityview: no EGL device with OpenGL 4.5 core (%s); no GL frame\n", why);
        return false;
    }
    const D3DDISPLAYMODE mode = {gl_width, gl_height, 60, D3DFMT_X8R8G8B8};
    plat::d3d_set_adapter_modes(&mode, 1);
    video_config.reset();
    video_config.windowed = 1;
    video_config.width = gl_width;
    video_config.height = gl_height;
    current_display_mode = DisplayMode{};
    if (!sys3d.init()) return false;
    texture_directory.init();
    texture_manager.init();
    screen_surface.attach(sys3d.back_buffer);
    if (!canvas.recreate()) return false;
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    // Every kind of object shown, as the program's start leaves them (the
    // roads, cars and walkers are hidden otherwise).
    std::memset(object_display_flags, 1, sizeof object_display_flags);
    misc.set_random_seed(kSeed);
    game.init();
    game.load_resources();
    game.new_game();
    load_progress.end();
    game_hooks.enter_mode(GAME_MODE_CITY);
    main_menu.hide();
    city_view.reset_camera(true);
    return city_view.current_scene() != nullptr;
}

bool gl_stage_tried = false, gl_stage = false, gl_stage_open = false;
bool gl_texts_loaded = false;

// The panels and the games after the title draw text.
void load_gl_texts() {
    if (gl_texts_loaded) return;
    gl_texts_loaded = true;
    for (const TextTable& t : text_tables) t.res->load(t.path);
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
}

// Back from the contest hall's stage to the city view.
void leave_cooking_stage() {
    if (!gl_stage_open) return;
    gl_stage_open = false;
    panels().close_contest_panels();
    Frame2D::close(&cook_cont_cs_panel);
    cook_cont_cs_res.free();
    place_view.set_mode(PlaceView::MODE_PLAY);
    sys.set_game_mode(GAME_MODE_CITY, true);
}

void stop_gl() {
    leave_cooking_stage();
    if (gl_texts_loaded) {
        if (build_wizard_shown()) close_build_wizard();
        for (const FontSpec& f : font_specs) f.font->free();
        for (const TextTable& t : text_tables) t.res->deinit();
        gl_texts_loaded = false;
    }
    game.clear_world();
    game.release_resources();
    game.deinit();
    load_progress.type = 0;
    game_set.deinit();
    canvas.free();
    screen_surface.release();
    texture_manager.deinit();
    texture_directory.deinit();
    async_file_loader.stop();
    sys3d.shutdown();
    plat::d3d_use_headless_backend();
}

void city_frame() {
    game_hooks.draw_view(GAME_MODE_CITY);
    sys3d.device->Present(nullptr, nullptr, nullptr, nullptr);
    texture_manager.update_loads(true);
}

// The benchmarks run in their order: the GL frames first, then the
// headless ticks, each starting what it needs once (the library calls a
// benchmark several times while it settles the iteration count).
enum class Phase { none, gl, headless, failed };
Phase phase = Phase::none;
const BenchData* bench_data = nullptr;

// Argument "device_blend": 1 draws the people by the device's vertex
// blending where it can, 0 deforms them on the processor (as before it), so
// one binary compares the two interleaved.
struct DeviceBlendChoice {
    explicit DeviceBlendChoice(const benchmark::State& state) { PlaneBlend::device_blending = state.range(0) != 0; }
    ~DeviceBlendChoice() { PlaneBlend::device_blending = true; }
};

// The processor time of every thread of the process: the software
// rasteriser draws on threads of its own, which the library's own processor
// time (this thread's) leaves out.
double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One timed GL frame, drawn and waited for; a function of its own so that
// an instruction count can take the timed frames alone
// (`valgrind --tool=callgrind --toggle-collect='*timed_gl_frame*'`, with
// LP_NUM_THREADS=0 to rasterise on this thread).
template <class Frame>
[[gnu::noinline]] void timed_gl_frame(Frame& frame) {
    frame();
    plat::d3d_gl_finish();
}

// Warms `frame` up, then times it on the GL device: frames a second, the
// whole process's processor time a frame, draws a frame and the allocations
// a frame, ours apart from the driver's.
template <class Frame>
void measure_gl_frames(benchmark::State& state, Frame frame) {
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    plat::d3d_gl_finish();
    HeapAllocations::attribute_to_gl_driver();
    const unsigned draws = draw_calls();
    HeapAllocations heap;
    const auto start = std::chrono::steady_clock::now();
    const double processor_start = process_seconds();
    for (auto _ : state) timed_gl_frame(frame);
    const double processor = process_seconds() - processor_start;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const unsigned long allocations = heap.made(), by_driver = heap.made_by_libraries();
    state.SetItemsProcessed(state.iterations());
    state.counters["draws_per_frame"] = per_iteration(double(draw_calls() - draws));
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()) / wall.count());
    state.counters["process_ms_per_frame"] = per_iteration(processor * 1000.0);
    state.counters["width"] = gl_width;
    state.counters["allocs_per_frame"] = per_iteration(double(allocations - by_driver));
    state.counters["driver_allocs_per_frame"] = per_iteration(double(by_driver));
}

void BM_GlCityFrame(benchmark::State& state) {
    if (phase == Phase::none) phase = start_gl() ? Phase::gl : Phase::failed;
    if (phase != Phase::gl) {
        state.SkipWithError("no GL city view (see above)");
        return;
    }
    DeviceBlendChoice blend_choice(state);
    measure_gl_frames(state, city_frame);
}

// The same frame with the title city's pavements full: the 200 pedestrians
// of the walkers' benchmark below added and the city stepped for a while
// with its traffic (no tick runs on this device, so the street's own
// walkers never come out), so that the people's skinning, on the processor
// or by the device, is in the frame.
bool add_bench_walkers(const D3DVECTOR* near = nullptr);
void traffic_step();
constexpr int kStreetSteps = 600;
bool gl_street_tried = false, gl_street = false;

void BM_GlStreetFrame(benchmark::State& state) {
    if (phase == Phase::none) phase = start_gl() ? Phase::gl : Phase::failed;
    if (phase == Phase::gl && !gl_street_tried) {
        gl_street_tried = true;
        CameraParams camera;
        city_view.view->get_camera(&camera);
        gl_street = add_bench_walkers(&camera.target);
        for (int i = 0; gl_street && i < kStreetSteps; ++i) traffic_step();
    }
    if (phase != Phase::gl || !gl_street) {
        state.SkipWithError("no pedestrians on the title city's pavements on GL");
        return;
    }
    DeviceBlendChoice blend_choice(state);
    measure_gl_frames(state, city_frame);
    state.counters["walkers"] = double(city_view.current_city()->list_count(City::WALKERS));
    state.counters["cars"] = double(city_view.current_city()->list_count(City::CARS));
}

// ---- the new restaurant --------------------------------------------------------

BuildRtBdPanel& plots() { return building_resturant_building_detail_panel; }

// A free game from the sandbox set-up's defaults (French, in Paris), the
// build wizard opened from the control bar with its 3 x 3 plot chosen, the
// type step's and the naming step's own choices taken and committed, and
// Space to show the new restaurant's street floor: the restaurant, or null.
// `draw` draws a frame, which makes the wizard's lists.
Firm* build_paris_restaurant(void (*draw)()) {
    main_menu.hide();
    sand_box_panel.show();
    sand_box_panel.go_to_page(2);
    if (!sand_box_panel.start_game()) return nullptr;
    bot_menu_bar.open_build_wizard();
    draw();
    bool found = false;
    for (i32 i = 0; i < plots().plot_count && !found; ++i) {
        Occupier* o = occupier_array.get_occupier(plots().plot_rows[i].occupier_id);
        if (!o || !o->as_empty_space() || o->as_empty_space()->plot_width != 3) continue;
        plots().plot_sel = i16(i);
        plots().selection_kind = BuildRtBdPanel::KIND_PLOT;
        found = true;
    }
    if (!found) return nullptr;
    plots().confirm_site(plots().building_sel, BuildRtBdPanel::KIND_PLOT);
    building_resturant_independent_panel.confirm();
    building_resturant_rename_panel.commit_sequence();
    GroupBase* player = group_array.get(1);
    if (!player || player->firm_count() == 0) return nullptr;
    Occupier* o = occupier_array.get_occupier(player->get_firm_id(player->firm_count()));
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm || !top_menu_bar.next_restaurant() || city_view.current_firm() != firm || !city_view.shown_floor())
        return nullptr;
    return firm;
}

void floor_counters(benchmark::State& state) {
    const Floor* floor = city_view.shown_floor();
    state.counters["floor_width"] = floor ? floor->width : 0;
    state.counters["floor_height"] = floor ? floor->height : 0;
}

void BM_GlRestaurantFrame(benchmark::State& state) {
    if (phase == Phase::none) phase = start_gl() ? Phase::gl : Phase::failed;
    if (phase == Phase::gl && !gl_restaurant_tried) {
        gl_restaurant_tried = true;
        load_gl_texts();
        gl_restaurant = build_paris_restaurant(city_frame) != nullptr;
    }
    if (phase != Phase::gl || !gl_restaurant) {
        state.SkipWithError("no restaurant built in Paris on GL (see above)");
        return;
    }
    measure_gl_frames(state, city_frame);
    floor_counters(state);
}

// The same frame with the exterior upgrade panel open over the restaurant,
// its first offered upgrade chosen: both of its views drawn, the item
// turning and the chosen upgrade pulsing each tick.
void BM_GlUpgradePanelFrame(benchmark::State& state) {
    if (phase != Phase::gl || !gl_restaurant) {
        state.SkipWithError("no restaurant built in Paris on GL (see above)");
        return;
    }
    Firm* firm = city_view.current_firm();
    UpgradeExteriorPanel& panel = upgrade_exterior_panel;
    panel.star_waiver = 1;
    panel.chosen_id = firm ? firm->id : 0;
    panel.page = UpgradeExteriorPanel::UPGRADE_PAGE;
    panel.open();
    if (!panel.visible || panel.row_count == 0) {
        state.SkipWithError("no upgrade offered to the restaurant");
        return;
    }
    panel.row(1)->state = UpgradeExteriorPanel::CHOSEN;
    panel.selected = 1;
    panel.build_item_preview();
    panel.build_building_preview();
    auto frame = [&panel] {
        sys.last_tick_time += 33;
        panel.process();
        city_frame();
    };
    measure_gl_frames(state, frame);
    panel.close();
    panel.star_waiver = 0;
}

// The same frame with the report hub open over the restaurant on the
// management page's uniforms tab: its four staff previews drawn after the
// panels, and the page's per-tick step (which keeps the previews on the
// restaurant) run before each frame.
void BM_GlUniformsFrame(benchmark::State& state) {
    if (phase != Phase::gl || !gl_restaurant) {
        state.SkipWithError("no restaurant built in Paris on GL (see above)");
        return;
    }
    report_panel.section = ReportPanel::MANAGEMENT;
    open_report_hub();
    report_panel.choose_section(ReportPanel::MANAGEMENT);
    report_management_panel.select_tab(ReportManagement::UNIFORMS);
    report_panel.scope = ReportPanel::RESTAURANT;
    report_panel.firm_index = 1;
    auto frame = [] {
        report_panel.process();
        report_management_panel.process();
        city_frame();
    };
    measure_gl_frames(state, frame);
    report_panel.close();
}

// ---- the contest hall with the cooking stage ---------------------------------

// The Paris contest hall with the sample contest in round 1, its cooking
// stage open and the plated dish of its choice turning in the preview.
bool open_cooking_stage() {
    // The sandbox game in Paris, unless the restaurant's frame started it.
    if (!gl_restaurant) {
        main_menu.hide();
        sand_box_panel.show();
        sand_box_panel.go_to_page(2);
        if (!sand_box_panel.start_game()) return false;
    }
    if (build_wizard_shown()) close_build_wizard();
    City* city = city_view.current_city();
    Place* hall = nullptr;
    for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
        if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
            hall = b->get_place();
    if (!hall || !hall->contest->set_definition("SPRING.TXT") || !hall->contest->get_definition()) return false;
    CookContest& contest = *hall->contest;
    const ContestDef& def = *contest.get_definition();
    for (i32 m = 0; m < 2; ++m) {
        const i16 chef = i16(unit_array.add_unit(UNIT_CHEF));
        contest.team_list.append(&chef);
    }
    contest.phase = CookContest::PHASE_CHOOSING;
    contest.round = 1;
    contest.run_step = 14;
    contest.score_table.create(def.team_count, def.round_count);
    place_view.enter_floor(i16(hall->id));
    sys.set_game_mode(GAME_MODE_PLACE, true);
    place_view.set_mode(PlaceView::MODE_CONTEST);
    cook_cont_cs_res.load("CCCOOKS");
    Frame2D::open(&cook_cont_cs_panel, 0, 0, gl_width, gl_height, 0, 1, 0);
    const i16 definition = i16(recipe_res.find_recipe("FISHLEM"));
    const i32 id = recipe_array.find_recipe(definition);
    contest.chosen_recipe = i16(id ? id : recipe_array.add(definition, true, 0));
    panels().show_cooking_stage();
    return cook_cont_cs_panel.dish_actor != nullptr;
}

// A frame of the place view with the stage's step (the preview turns).
void stage_frame() {
    sys.elapsed_ms = 33;
    cook_cont_cs_panel.process();
    game_hooks.draw_view(GAME_MODE_PLACE);
    sys3d.device->Present(nullptr, nullptr, nullptr, nullptr);
    texture_manager.update_loads(true);
}

void BM_GlContestStageFrame(benchmark::State& state) {
    if (phase == Phase::none) phase = start_gl() ? Phase::gl : Phase::failed;
    if (phase == Phase::gl && !gl_stage_tried) {
        gl_stage_tried = true;
        load_gl_texts();
        gl_stage_open = true;
        gl_stage = open_cooking_stage();
    }
    if (phase != Phase::gl || !gl_stage) {
        state.SkipWithError("no cooking stage in the Paris hall on GL (see above)");
        return;
    }
    measure_gl_frames(state, stage_frame);
}

// ---- the headless tick ---------------------------------------------------------

// The program's start on the headless device up to the first tick of its
// main loop: the shell as `win_main` starts it, then the game's start-up
// without the loop it ends in.
bool start_headless(const BenchData& data) {
    setenv("VANTRELLO_DOCUMENTS", data.home().c_str(), 1);
    unsetenv("VANTRELLO_TICKS");
    // No sound card needed: OpenAL Soft's null output, as the tests run.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!plat::select_video_backend(plat::VideoBackend::headless)) return false;
    plat::use_virtual_clock(true);
    create_save_folder(nullptr);
    load_config_files();
    if (!sys.init(nullptr)) return false;
    if (sys3d.device) sys3d.create_depth_surface(1024, 1024);
    misc.set_random_seed(kSeed);
    game.init();
    game.load_resources();
    game.new_game();
    // What Sys::run does before its loop.
    sys.set_game_mode(GAME_MODE_CITY, true);
    tick_hooks->end_loading_screen();
    input_device.drain();
    // A headless window is never shown, so nothing activates it.
    sys.active = 1;
    sys.begin_main_loop(0);
    return city_view.current_scene() != nullptr;
}

void tick() {
    const u32 ran = sys.ticks_run;
    while (sys.ticks_run == ran && !sys.quit) sys.loop_pass();
}

// A street fills over its first game minutes (walkers step out of their
// emitters, cars set off, buildings come into view as the camera turns): in
// a Release build the warm-up goes on until a block of ticks makes no heap
// allocation anywhere in the process, so that the figures are those of the
// full street. Answers the ticks run.
constexpr int kSteadyBlock = 1000;
#ifdef NDEBUG
constexpr int kMaxSteadyWarmUp = 60000;
#else
constexpr int kMaxSteadyWarmUp = 0;  // the sanitizer build's run only proves it runs
#endif

int warm_up_to_steady_state() {
    int ran = 0;
    for (; ran < kWarmUpTicks; ++ran) tick();
    while (ran < kMaxSteadyWarmUp) {
        HeapAllocations heap;
        for (int i = 0; i < kSteadyBlock; ++i, ++ran) tick();
        if (heap.made() == 0) break;
    }
    return ran;
}

// The program started on the headless device, once, after the GL frames.
bool ensure_headless() {
    if (phase == Phase::gl) stop_gl();
    if (phase != Phase::headless) {
        plat::d3d_use_headless_backend();
        phase = start_headless(*bench_data) ? Phase::headless : Phase::failed;
    }
    return phase == Phase::headless;
}

void BM_HeadlessCityTick(benchmark::State& state) {
    if (!ensure_headless()) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    DeviceBlendChoice blend_choice(state);
    const int warm_up = warm_up_to_steady_state();
    const u64 made = mem.blocks_made();
    const unsigned draws = draw_calls();
    const i32 frames = sys.frames_drawn;
    HeapAllocations heap;
    for (auto _ : state) tick();
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    state.counters["warm_up_ticks"] = warm_up;
    state.counters["frames_per_tick"] = per_iteration(sys.frames_drawn - frames);
    state.counters["draws_per_tick"] = per_iteration(double(draw_calls() - draws));
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
}

// The guides an editing mode adds every frame: 100 translucent quads in
// the city's overlay mesh (a 10 x 10 block of cells in two colours) and 20
// numbered markers on the canvas, added before each tick as a mode handler
// adds them before the frame that draws and empties the overlay.
constexpr int kOverlaySide = 10;
constexpr int kMarkers = 20;
constexpr float kOverlayCell = 64.0f;
constexpr D3DVECTOR kOverlayOrigin{1600.0f, 1600.0f, 2.0f};

void add_guides() {
    constexpr ColorRGBA kGood{0, 200, 0, 120}, kBad{220, 0, 0, 120}, kMarker{0, 0, 255, 255};
    for (int y = 0; y < kOverlaySide; ++y)
        for (int x = 0; x < kOverlaySide; ++x) {
            const float x1 = kOverlayOrigin.x + float(x) * kOverlayCell,
                        y1 = kOverlayOrigin.y + float(y) * kOverlayCell;
            city_view.add_overlay_quad(x1, y1, x1 + kOverlayCell - 4.0f, y1 + kOverlayCell - 4.0f,
                                       (x + y) % 2 ? kGood : kBad, kOverlayOrigin.z, nullptr, 0, 0, 0, 0, nullptr);
        }
    for (int i = 0; i < kMarkers; ++i)
        city_view.draw_screen_marker(D3DVECTOR{kOverlayOrigin.x + 32.0f * float(i), kOverlayOrigin.y, 0.0f}, kMarker, i,
                                     3);
}

void BM_HeadlessOverlayTick(benchmark::State& state) {
    if (phase != Phase::headless) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    for (int i = 0; i < kWarmUpTicks; ++i) {
        add_guides();
        tick();
    }
    const u64 made = mem.blocks_made();
    const unsigned draws = draw_calls();
    HeapAllocations heap;
    for (auto _ : state) {
        add_guides();
        tick();
    }
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    state.counters["draws_per_tick"] = per_iteration(double(draw_calls() - draws));
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
}

// The city-box marking mode with ten boxes round the default camera's
// target: the mode's handler draws every box (six faces each) into the
// overlay before each frame, as it does while a designer marks boxes.
constexpr int kBenchBoxes = 10;
constexpr float kBoxStep = 300.0f, kBoxSide = 200.0f, kBoxHeight = 150.0f;

void BM_HeadlessCityBoxTick(benchmark::State& state) {
    City* city = phase == Phase::headless ? city_view.current_city() : nullptr;
    if (!city) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    CameraParams camera;
    city_view.view->get_camera(&camera);
    i32 ids[kBenchBoxes];
    for (int i = 0; i < kBenchBoxes; ++i) {
        const float x = camera.target.x + kBoxStep * float(i - kBenchBoxes / 2), y = camera.target.y;
        ids[i] = city_box_array.add(city->id, Box3{{x, y, 0.0f}, {x + kBoxSide, y + kBoxSide, kBoxHeight}});
    }
    city_view.set_mode(CITY_MODE_MARK_CITY_BOXES);
    for (int i = 0; i < kWarmUpTicks; ++i) tick();
    const u64 made = mem.blocks_made();
    const unsigned draws = draw_calls();
    HeapAllocations heap;
    for (auto _ : state) tick();
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    state.counters["draws_per_tick"] = per_iteration(double(draw_calls() - draws));
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
    city_view.set_mode(CITY_MODE_SELECT);
    for (i32 id : ids) city_box_array.remove(id);
}

// ---- the pedestrians' step ---------------------------------------------------

// 200 walkers in groups of one to four on the title city's pavements, made
// for visitors of that city as the emitters make them.
constexpr int kBenchWalkers = 200;
// The pavement nodes a street seen from near shares them out over.
constexpr int kNearPavement = 40;
// One tick of game time.
constexpr u32 kStepMs = 33;
// Long enough for the road pieces' walker lists to reach the most they hold.
constexpr int kWalkerWarmUpSteps = 5000;

// With `near`, the walkers start on the pavement nearest that point first.
bool add_bench_walkers(const D3DVECTOR* near) {
    City* city = city_view.current_city();
    if (!city || !city->city_map) return false;
    std::vector<PathNode*> pavement;
    for (i32 s = 1; s <= city->city_map->sector_count; ++s)
        if (PathNodes* g = city->city_map->sector(s)->path_graph)
            for (i32 n = 1; n <= g->node_count(); ++n)
                if (g->get_node(n)->spawn() == kSpawnWalker && g->get_node(n)->link_count > 0)
                    pavement.push_back(g->get_node(n));
    if (pavement.empty()) return false;
    if (near) {
        auto distance = [near](const PathNode* n) {
            const float dx = n->position.x - near->x, dy = n->position.y - near->y;
            return dx * dx + dy * dy;
        };
        std::stable_sort(pavement.begin(), pavement.end(),
                         [&](const PathNode* a, const PathNode* b) { return distance(a) < distance(b); });
        pavement.resize(std::min(pavement.size(), size_t(kNearPavement)));
    }
    // The benchmark may run more than once: the street is filled up to the count.
    for (int made = city->list_count(City::WALKERS), k = 0; made < kBenchWalkers; ++k) {
        const i32 leader = visitor_array.add_group(city->id, 1 + k % 4, 0);
        if (!walker_array.create_for_visitor(pavement[size_t(k) % pavement.size()], leader)) return false;
        made += visitor_array.get(leader)->group_size();
    }
    return true;
}

void walker_step() {
    sys.game_time_ms += kStepMs;
    walker_array.process();
}

void BM_HeadlessWalkerStep(benchmark::State& state) {
    if (!ensure_headless() || !add_bench_walkers()) {
        state.SkipWithError("no title city with pavements to walk");
        return;
    }
    for (int i = 0; i < kWalkerWarmUpSteps; ++i) walker_step();
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (auto _ : state) walker_step();
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    i32 live = 0;
    for (i32 id = 1; id <= walker_array.count(); ++id) live += walker_array.get(id) ? 1 : 0;
    state.counters["walkers"] = double(live);
    state.counters["heap_blocks_per_step"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_step"] = per_iteration(double(allocations));
}

// ---- the traffic step -----------------------------------------------------------

constexpr i32 kTrafficCars = 45;
constexpr int kTrafficWarmUp = 3000;

// One city step and the cars' step, with the clocks advanced as a tick
// advances them at speed 1.
void traffic_step() {
    sys.last_tick_time += kStepMs;
    sys.game_time_ms += kStepMs;
    sys.tick_game_time_ms = i32(kStepMs);
    city_view.step();
    car_array.process();
}

// Every hour's share set for 45 cars at the camera's distance, and no road
// piece counted as drawn (nothing is drawn here), so that cars may start on
// any single-group piece; the step runs until the city holds them all.
bool fill_title_city() {
    City* city = city_view.current_city();
    if (!city || !city->road_network || !city_view.view) return false;
    const float share = float(kTrafficCars / (city_view.view->camera.distance * CarArray::kSharePerUnit)) + 1e-4f;
    for (float& h : car_array.tuning.hourly_share) h = share;
    for (i32 n = 1; n <= city->road_network->road_count; ++n) city->road_network->get_road(n)->drawn = 0;
    sys.speed = 1;
    for (int i = 0; i < kTrafficWarmUp && city->list_count(City::CARS) < kTrafficCars; ++i) traffic_step();
    return city->list_count(City::CARS) == kTrafficCars;
}

void BM_HeadlessTrafficStep(benchmark::State& state) {
    if (phase != Phase::headless) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    if (!fill_title_city() || !add_bench_walkers()) {
        state.SkipWithError("the title city did not take 45 cars and 200 pedestrians");
        return;
    }
    for (int i = 0; i < kTrafficWarmUp; ++i) traffic_step();
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (auto _ : state) traffic_step();
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    state.counters["cars"] = double(city_view.current_city()->list_count(City::CARS));
    state.counters["walkers"] = double(city_view.current_city()->list_count(City::WALKERS));
    state.counters["heap_blocks_per_step"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_step"] = per_iteration(double(allocations));
}

// ---- the new restaurant, headless -----------------------------------------------

// The free game with the new restaurant shown, once, after the title's
// benchmarks.
bool headless_restaurant() {
    static const bool built = ensure_headless() && build_paris_restaurant(tick) != nullptr;
    return built;
}

void BM_HeadlessRestaurantTick(benchmark::State& state) {
    if (!headless_restaurant()) {
        state.SkipWithError("no restaurant built in Paris");
        return;
    }
    const i16 speed_before = sys.speed;
    sys.speed = i16(state.range(0));
    const int warm_up = warm_up_to_steady_state();
    const u64 made = mem.blocks_made();
    const unsigned draws = draw_calls();
    HeapAllocations heap;
    for (auto _ : state) tick();
    const unsigned long allocations = heap.made();
    sys.speed = speed_before;
    state.SetItemsProcessed(state.iterations());
    state.counters["warm_up_ticks"] = warm_up;
    state.counters["draws_per_tick"] = per_iteration(double(draw_calls() - draws));
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
    floor_counters(state);
}

// One tick of the main loop over the new restaurant while a dining table
// (mode 2) or the four-seat table set (mode 5) is placed: the mouse held
// over the middle of the street floor long enough to turn it, so that each
// tick draws the footprint, the use spots, the previews and the rotation
// arrow. Allocations per tick are 0 in steady state.
void BM_HeadlessPlacementTick(benchmark::State& state) {
    if (!headless_restaurant() || !city_view.shown_floor()) {
        state.SkipWithError("no restaurant built in Paris");
        return;
    }
    const i8 placing = i8(state.range(0));
    city_view.held_item = item_res.find_info_by_name("DiningTable");
    city_view.held_item_set = i16(item_set_res.find_set("TABLE4"));
    city_view.set_mode(CITY_MODE_INSPECT);
    city_view.set_mode(placing);
    const Floor* floor = city_view.shown_floor();
    const D3DVECTOR local{8.0f * float(floor->width), 8.0f * float(floor->height), 0};
    D3DVECTOR middle;
    D3DXVec3TransformCoord(&middle, &local, &floor->transform);
    i32 sx = 0, sy = 0;
    float depth = 0;
    city_view.view->project_point(&middle, &sx, &sy, &depth);
    auto hold = [&] {
        input_device.x = sx;
        input_device.y = sy;
        input_device.left_held = 1;
        input_device.left_button = InputButton{sx - 40, sy, 0, 0, 1, misc.get_time_ms() - 1000, 0};
    };
    for (int i = 0; i < kWarmUpTicks; ++i) {
        hold();
        tick();
    }
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (auto _ : state) {
        hold();
        tick();
    }
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
    input_device.left_held = 0;
    city_view.set_mode(CITY_MODE_INSPECT);
}

// The rooms a player would draw on the new restaurant's 48 x 48 street
// floor: a kitchen and restrooms, walled, with door frames, and a dining
// room without walls.
constexpr i16 kRestrooms = 5;
constexpr i16 kFloorSide = 48;

bool add_rooms(Floor* floor) {
    if (!floor || floor->width < kFloorSide || floor->height < kFloorSide || floor->rooms.count > 0)
        return floor != nullptr;
    floor->add_room(Room::kKitchen, 2, 24, 17, 39);
    floor->set_cells(8, 24, 9, 24, Floor::DOOR_FRAME);
    floor->add_room(kRestrooms, 30, 30, 43, 41);
    floor->set_cells(36, 30, 37, 30, Floor::DOOR_FRAME);
    floor->add_room(Room::kWithoutWalls, 20, 6, 40, 20);
    return true;
}

// The shown floor's meshes dropped (as a change of its cells drops them) and
// built again from its cells, as the next frame builds them: the floor's
// tiles, each room's floor, the walls and their caps, with the lights baked.
void BM_FloorMeshBuild(benchmark::State& state) {
    if (!headless_restaurant() || !add_rooms(city_view.shown_floor())) {
        state.SkipWithError("no restaurant built in Paris");
        return;
    }
    Floor* floor = city_view.shown_floor();
    city_view.refresh_city(CityView::kRefreshFloorGroups);
    city_view.build_floor_groups();
    for (auto _ : state) {
        city_view.refresh_city(CityView::kRefreshFloorMeshes);
        city_view.build_floor_meshes();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["floor_triangles"] =
        floor->floor_group && floor->floor_group->mesh ? floor->floor_group->mesh->triangle_count : 0;
    state.counters["rooms"] = floor->rooms.count;
    floor_counters(state);
}

// ---- the sandbox in Rome -------------------------------------------------------

// The sample set's saved game "A year in Rome" as a player gets it: the free
// game in Rome with its Italian restaurant staffed, on the full menu and
// open, run through a year of days (made as the sample-data step makes it,
// from its seed), saved, and loaded back by the game. Made once, after the
// Paris benchmarks (the sandbox form starts a new game over theirs).
constexpr u32 kYearInRomeSeed = 2024;
constexpr const char* kYearInRomeSave = "SAVE\\BENCHROM.SAV";
Firm* sandbox_firm = nullptr;

// The year in Rome made, saved and loaded over the game running now (the
// device's and the game's resources loaded): its restaurant, or null.
Firm* load_year_in_rome() {
    city_view.set_mode(CITY_MODE_INSPECT);
    main_menu.hide();
    misc.set_random_seed(kYearInRomeSeed);
    const char* why = nullptr;
    const Firm* built = aged_world::build(&why);
    if (!built) {
        std::fprintf(stderr, "bench_cityview: %s\n", why);
        return nullptr;
    }
    end_of_month_report.close();
    const i32 firm_id = built->id;
    GameFile* entry = save_entry_named(kYearInRomeSave);
    SaveLoadOptions options;
    options.with_screen = false;
    if (!entry->save_game("A year in Rome") || !load_saved_game(entry, options)) {
        std::fprintf(stderr, "bench_cityview: %s\n", game_file_array.last_error);
        return nullptr;
    }
    return occupier_array.get_firm(firm_id);
}

bool headless_sandbox() {
    static bool tried = false;
    if (tried) return sandbox_firm != nullptr;
    tried = true;
    if (!ensure_headless()) return false;
    sandbox_firm = load_year_in_rome();
    return sandbox_firm != nullptr;
}

// A restaurant's day fills it from the morning to the evening rush: the
// records its guests leave come from pools that grow to the busiest hour
// seen. In a Release build the warm-up runs a whole game day from the load
// first, so that the figures are those of the days after; the sanitizer
// build's run only proves it runs.
#ifdef NDEBUG
constexpr int kMostTicksOfADay = 400000;
#else
constexpr int kMostTicksOfADay = 0;
#endif

int run_a_game_day() {
    const i32 day = game_clock.day;
    int ran = 0;
    while (ran < kMostTicksOfADay && game_clock.day == day) ++ran, tick();
    return ran;
}

// The lunch crowd the tick is timed at. On its own the save's restaurant
// has six or seven guests at its busiest (about twelve people with its six
// staff, fewer as staff resign at a day's close), and it seats twelve. So
// for lunch it is staffed twice over, as a player staffs a busy hour, and
// from its opening a party of four is owed at every visitor step of the
// city until this many people are inside; it fills by lunch time.
constexpr i32 kLunchCrowd = 20;
constexpr i32 kLunchStaff = 2 * i32(std::size(staffed_bistro::kStaff));
constexpr float kParty = 4.0f;
constexpr int kMostTicksToLunch = 150000;  // a whole day and a morning at speed 12

// The tests' staff hired again where they resigned, and then a second shift
// of them; false when one finds no place.
bool staff_for_lunch(Firm& firm) {
    if (!aged_world::keep_staffed(&firm)) return false;
    i32 staff = 0;
    for (i32 i = 1; i <= firm.unit_count(); ++i)
        if (Unit* u = unit_array.get(firm.get_unit_id(i)); u && u->as_staff() && !u->is_removed()) ++staff;
    for (i16 job : staffed_bistro::kStaff) {
        if (staff >= kLunchStaff) break;
        if (!staffed_bistro::hire(&firm, job, staffed_bistro::staff_record(job))) return false;
        ++staff;
    }
    return true;
}

// Runs the game on to the next time the restaurant holds `kLunchCrowd`
// people, sending it parties while it takes guests. Answers the ticks run,
// or -1 when the crowd did not come within `kMostTicksToLunch`.
int run_to_lunch_crowd(Firm& firm) {
    if (firm.unit_count() < kLunchCrowd && !staff_for_lunch(firm)) return -1;
    for (int ran = 0; ran < kMostTicksToLunch; ++ran) {
        if (firm.unit_count() >= kLunchCrowd) return ran;
        if (firm.accepts_walker()) firm.visitor_accumulator = std::max(firm.visitor_accumulator, kParty);
        tick();
    }
    return -1;
}

// One tick of the main loop over the loaded year in Rome at `speed`, timed
// from the moment its restaurant holds its lunch crowd: the whole game as a
// player runs it after loading that save, counted as ticks per second and
// the process's allocations per tick (goal 0); `people` are those inside
// (staff and guests) when the timing starts, `minute` its time of day.
void BM_HeadlessSandboxTick(benchmark::State& state) {
    if (!headless_sandbox()) {
        state.SkipWithError("the year in Rome did not load");
        return;
    }
    const i16 speed_before = sys.speed;
    sys.speed = i16(state.range(0));
    // In a Release build a crowded lunch and the rest of that day come
    // first, so that the records the crowd needs are kept from then on.
    // The benchmark's body runs more than once; the day's warm-up only the
    // first time.
    static bool warmed_up = false;
    int warm_up = 0;
    if (kMostTicksOfADay > 0 && !warmed_up) {
        warmed_up = true;
        const int first_lunch = run_to_lunch_crowd(*sandbox_firm);
        warm_up = std::max(first_lunch, 0) + run_a_game_day();
    }
    const int to_lunch = run_to_lunch_crowd(*sandbox_firm);
    if (to_lunch < 0) {
        sys.speed = speed_before;
        state.SkipWithError("the restaurant did not fill to its lunch crowd");
        return;
    }
    warm_up += to_lunch;  // the ticks run before this timing
    const i32 people = sandbox_firm->unit_count();
    const i32 guests = sandbox_firm->customer_count;
    const float minute = game_clock.minute;
    const u64 made = mem.blocks_made();
    const unsigned draws = draw_calls();
    HeapAllocations heap;
    for (auto _ : state) tick();
    const unsigned long allocations = heap.made();
    sys.speed = speed_before;
    state.SetItemsProcessed(state.iterations());
    state.counters["warm_up_ticks"] = warm_up;
    state.counters["draws_per_tick"] = per_iteration(double(draw_calls() - draws));
    state.counters["heap_blocks_per_tick"] = per_iteration(double(mem.blocks_made() - made));
    state.counters["allocs_per_tick"] = per_iteration(double(allocations));
    state.counters["people"] = people;
    state.counters["guests"] = guests;
    state.counters["people_at_end"] = sandbox_firm->unit_count();
    state.counters["minute"] = int(minute);
    state.counters["floor_shown"] = city_view.shown_floor() != nullptr;
}

// ---- the sandbox in Rome on GL ---------------------------------------------------

// The year in Rome, loaded on the GL device after the Paris frames (as the
// headless tick loads it), its restaurant shown cut open, and per iteration
// one city frame over it: the frame a player sees after loading that save.
bool gl_sandbox_tried = false, gl_sandbox = false;

void BM_GlSandboxFrame(benchmark::State& state) {
    if (phase == Phase::none) phase = start_gl() ? Phase::gl : Phase::failed;
    if (phase == Phase::gl && !gl_sandbox_tried) {
        gl_sandbox_tried = true;
        load_gl_texts();
        leave_cooking_stage();
        if (build_wizard_shown()) close_build_wizard();
        // The wizard left the full map open over Paris; the frames here run
        // no panel step that would lay it out again for Rome.
        close_hud_panels(true, true);
        setenv("VANTRELLO_DOCUMENTS", bench_data->home().c_str(), 1);
        create_save_folder(nullptr);
        // The program's start makes the saves' folder; this device was not
        // started by it.
        char saves[sizeof user_folder_path + 8];
        std::snprintf(saves, sizeof saves, "%sSAVE\\", user_folder_path);
        plat::create_folder(saves);
        Firm* firm = load_year_in_rome();
        gl_sandbox = firm && city_view.current_firm() == firm && city_view.shown_floor();
    }
    if (phase != Phase::gl || !gl_sandbox) {
        state.SkipWithError("the year in Rome did not load on GL with its restaurant shown (see above)");
        return;
    }
    DeviceBlendChoice blend_choice(state);
    measure_gl_frames(state, city_frame);
    floor_counters(state);
}

BENCHMARK(BM_GlCityFrame)->ArgName("device_blend")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlStreetFrame)->ArgName("device_blend")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlRestaurantFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlUpgradePanelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlUniformsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlContestStageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlSandboxFrame)->ArgName("device_blend")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessCityTick)->ArgName("device_blend")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessOverlayTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessCityBoxTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessTrafficStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessWalkerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessRestaurantTick)->ArgName("speed")->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorMeshBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessPlacementTick)
    ->Arg(CITY_MODE_ADD_ITEM)
    ->Arg(CITY_MODE_ADD_ITEM_SET)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessSandboxTick)->ArgName("speed")->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

// Takes `--gl_size=WIDTHxHEIGHT` off the command line (the library refuses
// flags it does not know): false when it is there but not a size.
bool take_gl_size(int* argc, char** argv) {
    constexpr const char kFlag[] = "--gl_size=";
    int kept = 1;
    bool good = true;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        unsigned w = 0, h = 0;
        char tail = 0;
        const bool size = std::sscanf(argv[i] + sizeof kFlag - 1, "%ux%u%c", &w, &h, &tail) == 2 && w >= 64 &&
                          h >= 64 && w <= 4096 && h <= 4096;
        good = good && size;
        if (size) gl_width = w, gl_height = h;
    }
    *argc = kept;
    argv[kept] = nullptr;
    return good;
}

int main(int argc, char** argv) {
    if (!take_gl_size(&argc, argv)) {
        std::fprintf(stderr, "bench_cityview: --gl_size wants WIDTHxHEIGHT, 64 to 4096 each\n");
        return 1;
    }
    take_bench_flags(&argc, argv, "  [--gl_size=WIDTHxHEIGHT]   the GL frames' size, 64 to 4096 each (640x480)\n");
    start_as_program(true);
    BenchData data;
    data.enter();
    bench_data = &data;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As at the end of the program: the game goes, then the window takes the
    // engine along.
    if (phase == Phase::gl) stop_gl();
    if (phase == Phase::headless) {
        game_hooks.release_game();
        sys.shutdown();
        cpu_usage.release();
    }
    return 0;
}
