#pragma once
// Whether a front-end screen is up over the game: the demo screen, the
// campaign selection and, when asked, the title menu. Music, ambience, the
// month-end checks, the restaurants' ratings and the visitors' arrivals
// hold while one is. The panels answer it (game/state/front_end.cpp).
bool front_end_screen_up(bool with_main_menu);
