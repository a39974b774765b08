// Every global object of the program, in its fixed construction order.
// C++ constructs the globals of one translation unit in the order they are
// defined here, and destroys them in reverse. Later subsystems insert their
// globals at their positions in this order (the number is the position).
#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/base/async_file.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "game/res/room_res.h"

Mem mem;                            // 9: before every global that could allocate
Error error;                        // 10: no destructor work
Misc misc;                          // 11: seeded by the program entry
Misc entry_misc;                    // 12: used by the program entry only
AsyncFileLoader async_file_loader;  // 19
MsgBox msg_box;                     // 26
GameSet game_set;                   // 32
TxtRes text_basic;                  // 55
TxtRes text_ckcont;                 // 56
TxtRes text_mess;                   // 57
TxtRes text_rg;                     // 58
TxtRes text_inter;                  // 59
TxtRes text_gameop;                 // 60
TxtRes text_help;                   // 61
TxtRes text_help2;                  // 62
TxtRes text_help3;                  // 63
TxtRes text_idetail;                // 64
TxtRes text_pdetail;                // 65
TxtRes text_chefin;                 // 66
TxtRes text_botbar;                 // 67
TxtRes text_recipe;                 // 68
TxtRes text_sandb;                  // 69
TxtRes text_custin;                 // 70
TxtRes text_advent;                 // 71
TxtRes text_progre;                 // 72
TxtRes text_error;                  // 73
TxtRes text_restin;                 // 74
TxtRes text_chefas;                 // 75
TxtRes text_cust4;                  // 76
TxtRes text_winlos;                 // 77
TxtRes text_tipsin;                 // 78
TxtRes text_new;                    // 79
TxtRes text_new2;                   // 80
TxtRes text_tgame;                  // 81
DateInfo date_info;                 // not in the construction table: it holds no data
RoomRes room_res;                   // a table reader of the game set, loaded with the resources
CommEventSet comm_event_set;        // 377: the crash report's event set
CommClient comm_client;             // 378: sends the crash report
