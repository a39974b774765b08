#pragma once
// Angles as fractions of a full turn, so that every angle has one
// representation and arithmetic wraps by itself.
//
// ByteAngle: one byte, 256 steps per turn, 32 per compass direction; compact,
// compared exactly, sine and cosine from tables.
// TurnAngle: a float fraction of a turn in [0, 1) for smooth headings.
//
// Compass directions 0..7 go in eighths of a turn; 0 points toward negative y,
// 2 toward positive x, 4 toward positive y, 6 toward negative x.
#include "engine/base/types.h"

class ByteAngle {
public:
    // Like the system's own angle records, a new angle holds no value until set.
    ByteAngle() = default;

    void set(u8 value) { raw = value; }
    void assign(u8 value) { raw = value; }
    u8 get() const { return raw; }

    void set_turns(float turns);
    float get_turns() const;
    void set_radians(float radians);
    float get_radians() const;
    void set_degrees(float degrees);
    float get_degrees() const;
    void set_direction(int direction);
    int get_direction() const;

    ByteAngle negate() const;
    ByteAngle plus(ByteAngle other) const;
    ByteAngle minus(ByteAngle other) const;
    void add(ByteAngle other) { raw = u8(raw + other.raw); }
    void sub(ByteAngle other) { raw = u8(raw - other.raw); }

    bool equals(ByteAngle other) const { return raw == other.raw; }
    bool not_equal(ByteAngle other) const { return raw != other.raw; }
    bool greater(ByteAngle other) const { return raw > other.raw; }
    bool less(ByteAngle other) const { return raw < other.raw; }
    bool greater_equal(ByteAngle other) const { return raw >= other.raw; }
    bool less_equal(ByteAngle other) const { return raw <= other.raw; }

    // Folded to 0..128.
    int abs() const;
    // The shorter distance between the two angles, 0..128.
    int diff(ByteAngle other) const;
    // Turns by `step` the shorter way toward `target`; true once it is reached.
    bool turn_toward(ByteAngle target, int step);

    float sin() const;
    float cos() const;

    // The angle of the vector (x, y).
    void set_atan2(float x, float y);
    // For t in 0..1: the nearest of the 33 steps up to an eighth of a turn.
    void set_tangent(float t);

    u8 raw;
};
static_assert(sizeof(ByteAngle) == 1, "a byte angle sits in packed records");

// Fills the sine and tangent tables (ByteAngle::sin, cos and set_tangent do it
// on first use).
void build_angle_tables();

class TurnAngle {
public:
    TurnAngle() = default;

    void init_turns(float turns);
    void set_turns(float turns);
    float get_turns() const { return turns; }
    // The same store and load again, for callers that think of the value as such.
    void set(float value) { set_turns(value); }
    float get() const { return turns; }

    void set_radians(float radians);
    float get_radians() const;
    void set_degrees(float degrees);
    float get_degrees() const;
    void set_direction(int direction);
    int get_direction() const;

    TurnAngle negate() const;
    TurnAngle plus(TurnAngle other) const;
    TurnAngle minus(TurnAngle other) const;
    void add(TurnAngle other);
    void sub(TurnAngle other);

    bool equals(TurnAngle other) const { return turns == other.turns; }
    bool not_equal(TurnAngle other) const { return turns != other.turns; }
    bool greater(TurnAngle other) const { return turns > other.turns; }
    bool less(TurnAngle other) const { return turns < other.turns; }
    bool greater_equal(TurnAngle other) const { return turns >= other.turns; }
    bool less_equal(TurnAngle other) const { return turns <= other.turns; }

    // Folded to 0..0.5.
    float abs() const;
    // The shorter distance between the two angles, 0..0.5.
    float diff(TurnAngle other) const;
    bool turn_toward(TurnAngle target, float step);

    float sin() const;
    float cos() const;
    void set_atan2(double x, double y);

    float turns;
};

// Compass direction from (x1, y1) to (x2, y2) among 8 (0..7), and among 16,
// where 8 + k lies halfway between k and k + 1 (15 between 7 and 0).
int direction8(int x1, int y1, int x2, int y2);
int direction16(int x1, int y1, int x2, int y2);
