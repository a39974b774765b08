#pragma once
// Column specs of the game-set tables, as the first line of their sample
// sources (data/src/sets/<SET>/<TABLE>.csv) gives them and as the tests build
// their fixtures. The widths place every field at the offset its reader takes
// it from; columns a reader does not read keep those offsets in place.
namespace datagen {

// ROOM: code 0-7, name 8-32, a note 33-82 (not read), three values at 83, 88
// and 93, a fourth at 98.
constexpr const char* kRoomColumns = "CODE:C:8,NAME:C:25,NOTE:C:50,VALUE_A:N:5,VALUE_B:N:5,VALUE_C:N:5,VALUE_D:N:2";

// ANIMATE: set kind 0-7, set name 8-27, custom-appearance flag 28, keep flag
// 29, a note 30-49 (not read), then 25 further file names of 20 characters.
constexpr const char* kAnimateColumns =
    "KIND:C:8,NAME:C:20,CUSTOM:C:1,KEEP:C:1,NOTE:C:20,FILE1:C:20,FILE2:C:20,FILE3:C:20,FILE4:C:20,FILE5:C:20,FILE6:C:20,FILE7:C:20,FILE8:C:20,FILE9:C:20,FILE10:C:20,FILE11:C:20,FILE12:C:20,FILE13:C:20,FILE14:C:20,FILE15:C:20,FILE16:C:20,FILE17:C:20,FILE18:C:20,FILE19:C:20,FILE20:C:20,FILE21:C:20,FILE22:C:20,FILE23:C:20,FILE24:C:20,FILE25:C:20";

}  // namespace datagen
