#pragma once
// Column specs of the game-set tables, as the first line of their sample
// sources (data/src/sets/<SET>/<TABLE>.csv) gives them and as the tests build
// their fixtures. The widths place every field at the offset its reader takes
// it from; columns a reader does not read keep those offsets in place.
namespace datagen {

// ROOM: code 0-7, name 8-32, a note 33-82 (not read), three values at 83, 88
// and 93, a fourth at 98.
constexpr const char* kRoomColumns = "CODE:C:8,NAME:C:25,NOTE:C:50,VALUE_A:N:5,VALUE_B:N:5,VALUE_C:N:5,VALUE_D:N:2";

}  // namespace datagen
