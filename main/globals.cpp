// Every global object of the program, in its fixed construction order.
// C++ constructs the globals of one translation unit in the order they are
// defined here, and destroys them in reverse: the heap and the error reporter
// first, then the device and the scene, the 2D toolkit, the texts, the game
// and the shell. Later subsystems insert their globals beside the objects
// they are built on.
#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/config.h"
#include "engine/app/crash_handler.h"
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/app/sys_link.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/async_file.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "engine/ui2d/text_box_multi.h"
#include "game/flow/game.h"
#include "game/flow/game_play.h"
#include "game/flow/game_play_bridge.h"
#include "game/res/room_res.h"
#include "interface/frontend/demo_screen.h"

Mem mem;                            // before every global that could allocate
Error error;                        // no destructor work
Misc misc;                          // seeded by the program entry
Misc entry_misc;                    // used by the program entry only
Sys3d sys3d;
DisplayFormat display_format;
Surface screen_surface;
Surface depth_surface;
TextureManager texture_manager;
AsyncFileLoader async_file_loader;
Scene main_scene;
View main_view;
Canvas2D canvas;
DisplayMode current_display_mode;   // beside the canvas
i32 current_display_preset = 2;     // the preset the engine start selects
MsgBox msg_box;
InputDevice input_device;
MouseCursor mouse_cursor;
HelpSystem help_system;
GameSet game_set;
Font2D font_futura_12_bold_outline;
Font2D font_futura_14_bold;
Font2D font_cc_large_font;
Font2D font_verdana_10;
Font2D font_verdana_10_bold;
Font2D font_verdana10_reg_outline;
Font2D font_verdana10_bold_outline;
Font2D font_verdana10_reg_outline_shadow;
Font2D font_verdana10_bold_outline_shadow;
Font2D font_verdana_12;
Font2D font_verdana_12_bold;
Font2D font_verdana12_bold_outline;
Font2D font_verdana12_bold_outline_shadow;
Font2D font_zapf_chancery_20;
Font2D font_poster_bodoni_20;
Font2D font_impact_20;
Font2D font_blacklight_d_20;
Font2D font_baker_signet_14;
Font2D font_square721_14;
Font2D font_glass_gauge_14;
Font2D font_futura_xblk_12_bold_shadow_crop;
Font2D font_futura_xblk_20_bold_shadow_crop;
TxtRes text_basic;
TxtRes text_ckcont;
TxtRes text_mess;
TxtRes text_rg;
TxtRes text_inter;
TxtRes text_gameop;
TxtRes text_help;
TxtRes text_help2;
TxtRes text_help3;
TxtRes text_idetail;
TxtRes text_pdetail;
TxtRes text_chefin;
TxtRes text_botbar;
TxtRes text_recipe;
TxtRes text_sandb;
TxtRes text_custin;
TxtRes text_advent;
TxtRes text_progre;
TxtRes text_error;
TxtRes text_restin;
TxtRes text_chefas;
TxtRes text_cust4;
TxtRes text_winlos;
TxtRes text_tipsin;
TxtRes text_new;
TxtRes text_new2;
TxtRes text_tgame;
PopUpWin rt_popup_window;
PopUpWin popup_window;
GamePlay game_play_res;
BmpRes popup_win_res;
BmpRes demo_screen_res;
DateInfo date_info;                 // holds no data
RoomRes room_res;                   // a table reader of the game set, loaded with the resources
CpuUsage cpu_usage;
DemoScreen demo_screen;
Game game;
TextureDirectory texture_directory;
Sys sys;
CrashHandler crash_handler;
SysLink sys_link;
FrameRegulator frame_regulator;     // the main loop's timer
u8 object_display_flags[OBJECT_KIND_COUNT];  // per-kind display flags, set by Sys::init_data
i32 present_skip_count;             // frames not shown after a scene change
float camera_distance_limits[4];    // from "MOUSELIM", read by the main loop
TickHooks* tick_hooks;              // installed by the game
GamePlayHook* game_play_hook;       // installed by the program's main
GamePlayBridge game_play_bridge;    // the game's game-play hook, no data of its own
CommEventSet comm_event_set;        // the crash report's event set
CommClient comm_client;             // sends the crash report
// Plain records and values of the program entry: they need no construction
// and start zeroed.
DisplayOptions display_options;
GameConfig game_config;
VideoConfig video_config;
u32 available_physical_memory;
FILE* heap_log;
char user_folder_path[261];
u8 config_missing;
int instance_lock = -1;             // the single-instance lock, held for the whole run
// Zeroed variables of the crash handler, no construction work.
char* crash_report_text;
char crash_short_field[33];
char crash_long_field[129];
MemUsage mem_usage;                 // the memory profiler
// The scene's debug switches (Ctrl+5..7 toggle them), on at start.
i32 sky_switch = 1;
u8 owner_kind10_switch = 1;
u8 owner_kind3_switch = 1;
i32 hdr_pass;                       // the post-processing pass in progress
// The keyboard focus of the text boxes and their caret blink, zeroed.
TextBox2D* text_box_focus;
TextBox2DMulti* text_box_multi_focus;
u32 text_box_blink_start;
u32 text_box_multi_blink_start;
