#pragma once
// The interior texts of the placement checks and the status line, loaded
// into `text_inter` for a test: every entry reads as its section and number
// ("ITEM 18"), and one that takes the room's name adds it in brackets
// ("ROOM 13 (Kitchen)"), so a test reads which verdict was given.
#include <string>

class TempDir;

void load_inter_texts(const TempDir& dir);
void unload_inter_texts();
// What the loaded entry reads as, formatted with the room name if given.
std::string inter_text(const char* section, int number, const char* room = nullptr);
