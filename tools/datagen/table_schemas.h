#pragma once
// Column specs of the game-set tables, as the first line of their sample
// sources (data/src/sets/<SET>/<TABLE>.csv) gives them and as the tests build
// their fixtures. The widths place every field at the offset its reader takes
// it from; columns a reader does not read keep those offsets in place.
namespace datagen {

// ROOM: code 0-7, name 8-32, a note 33-82 (not read), three values at 83, 88
// and 93, a fourth at 98.
constexpr const char* kRoomColumns = "CODE:C:8,NAME:C:25,NOTE:C:50,VALUE_A:N:5,VALUE_B:N:5,VALUE_C:N:5,VALUE_D:N:2";

// SOUND: name 0-9, record-name pattern 10-57, variants 58, gain 60, pitch
// range 66 and 71, reference and maximum distance 76 and 84, rolloff 92, the
// loop, fast and group letters 99-101, animation name 102, time window 122
// and 127.
constexpr const char* kSoundColumns =
    "NAME:C:10,PATTERN:C:48,VARIANTS:N:2,GAIN:N:6:2,PITCHMIN:N:5:2,PITCHMAX:N:5:2,REFDIST:N:8,MAXDIST:N:8,"
    "ROLLOFF:N:7:2,LOOP:C:1,FAST:C:1,GROUP:C:1,ANIM:C:20,WINSTART:N:5,WINEND:N:5";

}  // namespace datagen
