/*
 * Converts angles between turns, radians, degrees, compass directions and vectors, and does
 * wrapping arithmetic on them in two forms, a byte and a float. The byte form drops whole turns by
 * keeping the low byte. The float form passes its results through wrap_turns, and abs, diff and
 * turn_toward count on the range [0, 1) that this gives. ByteAngle's sin, cos and set_tangent
 * share tables filled on first use, or earlier by build_angle_tables. The compass functions at the
 * end work on integer points and need no angle object.
 */
#include "engine/base/angle.h"

#include <cmath>

namespace {

// The first quarter turn of sines (entry 64 is the quarter's end, exactly 1)
// and tangents up to an eighth of a turn (entry 32 exactly 1).
float sine_table[65];
float tangent_table[33];
bool tables_built = false;

constexpr double kTwoPi = 6.283185307179586;

// Truncates toward zero and keeps the low byte, as an integer store would.
// Values too large for any integer have no meaningful low byte and give 0.
u8 low_byte(double v) {
    // The test is negated so that NaN, which fails every comparison, also gives 0. The limit lies
    // below the largest i64, about 9.22e18, so the cast stays in range.
    if (!(std::fabs(v) < 9.0e18)) return 0;
    return u8(i64(v));
}

// Fractional part keeping the sign, moved into [0, 1). A tiny negative
// fraction rounds to 1 in single precision; that is a whole turn, so 0.
float wrap_turns(double w) {
    double whole;
    double frac = std::modf(w, &whole);
    // For example, -0.25 becomes 0.75, while 2.25 has already become 0.25.
    if (frac < 0) frac += 1.0;
    float f = float(frac);
    if (f >= 1.0f) f = 0.0f;
    return f;
}

}  // namespace

void build_angle_tables() {
    for (int i = 0; i < 64; ++i) sine_table[i] = float(std::sin(i * kTwoPi / 256));
    sine_table[64] = 1.0f;
    for (int i = 0; i < 32; ++i) tangent_table[i] = float(std::tan(i * kTwoPi / 256));
    tangent_table[32] = 1.0f;
    tables_built = true;
}

// ---- ByteAngle ----

void ByteAngle::set_turns(float turns) { raw = low_byte(double(turns * 256.0f)); }

float ByteAngle::get_turns() const { return raw / 256.0f; }

// Rounds to the nearest step, where set_turns and set_degrees cut toward zero. The factor is 256 /
// (2 * pi): minus a quarter turn gives -64, whose low byte is 192.
void ByteAngle::set_radians(float radians) {
    double v = double(radians) * 40.74366543152521;
    raw = low_byte(v >= 0 ? v + 0.5 : v - 0.5);
}

float ByteAngle::get_radians() const { return float(raw * 0.02454369260617026); }

void ByteAngle::set_degrees(float degrees) {
    // Single precision on purpose: the constant lies just above 256 / 360, so
    // whole multiples of 45 degrees land exactly on their step.
    float v = degrees * 0.7111111f;
    raw = low_byte(double(v));
}

float ByteAngle::get_degrees() const { return raw * 1.40625f; }

// Directions wrap as well: 9 gives 288, whose low byte is 32, the same as direction 1.
void ByteAngle::set_direction(int direction) { raw = u8(direction * 32); }

// Direction d covers steps 32 * d - 15 to 32 * d + 16, so a midway angle goes to the lower one: 16
// gives 31 / 32 = 0, and 17 gives 1. The mask brings 241 to 255 round to direction 0.
int ByteAngle::get_direction() const { return ((raw + 15) & 255) / 32; }

ByteAngle ByteAngle::negate() const {
    ByteAngle a;
    a.raw = u8(256 - raw);
    return a;
}

ByteAngle ByteAngle::plus(ByteAngle other) const {
    ByteAngle a;
    a.raw = u8(raw + other.raw);
    return a;
}

ByteAngle ByteAngle::minus(ByteAngle other) const {
    ByteAngle a;
    a.raw = u8(raw - other.raw);
    return a;
}

int ByteAngle::abs() const { return raw > 128 ? 256 - raw : raw; }

// minus wraps in the byte before abs folds it: 250 and 10 give 240, then 16, and the other way
// round gives 16 at once.
int ByteAngle::diff(ByteAngle other) const { return minus(other).abs(); }

bool ByteAngle::turn_toward(ByteAngle target, int step) {
    // Landing on the target from within one step keeps the angle from overshooting it. From 250
    // toward 10 by 8, the gap is 16, so raw goes up to 258, stored as 2; the next call is 8 away
    // and lands on 10.
    if (diff(target) <= step) {
        raw = target.raw;
        return true;
    }
    bool up;
    // At exactly half a turn, 128 steps, the smaller value turns up and the larger one down, so
    // the path does not cross zero.
    if (raw < target.raw)
        up = target.raw - raw < 129;
    else
        up = raw - target.raw > 128;
    raw = u8(up ? raw + step : raw - step);
    return false;
}

float ByteAngle::sin() const {
    if (!tables_built) build_angle_tables();
    int a = raw & 63;
    // The top two bits pick the quarter and the low six the place in it. The second and fourth
    // quarters read the table backwards, and step 64 reads entry 64, hence 65 entries.
    switch (raw >> 6) {
    case 0: return sine_table[a];
    case 1: return sine_table[64 - a];
    case 2: return -sine_table[a];
    default: return -sine_table[64 - a];
    }
}

float ByteAngle::cos() const {
    if (!tables_built) build_angle_tables();
    int a = raw & 63;
    // Cosine is sine a quarter turn ahead, so each case matches the next one in sin: step 128
    // gives -sine_table[64], exactly -1.
    switch (raw >> 6) {
    case 0: return sine_table[64 - a];
    case 1: return -sine_table[a];
    case 2: return -sine_table[64 - a];
    default: return sine_table[a];
    }
}

// Counts from positive x toward positive y, unlike the compass directions, which start at negative
// y: (0, -1) gives step 192 here, but direction8 answers 0 for that way.
void ByteAngle::set_atan2(float x, float y) { set_radians(float(std::atan2(double(y), double(x)))); }

void ByteAngle::set_tangent(float t) {
    if (!tables_built) build_angle_tables();
    int low = 0, high = 32;
    // Narrows to two neighbouring steps, then takes the one with the nearer tangent, the lower on
    // a tie. 0.5 ends between 18 (about 0.473) and 19 (about 0.503) and gives 19. Values below 0
    // end at step 0 and values above 1 at step 32.
    while (high - low > 1) {
        int middle = (low + high) / 2;
        if (t <= tangent_table[middle])
            high = middle;
        else
            low = middle;
    }
    raw = u8(tangent_table[high] - t >= t - tangent_table[low] ? low : high);
}

// ---- TurnAngle ----

void TurnAngle::init_turns(float value) { turns = wrap_turns(value); }

void TurnAngle::set_turns(float value) { turns = wrap_turns(value); }

void TurnAngle::set_radians(float radians) { turns = wrap_turns(radians / kTwoPi); }

float TurnAngle::get_radians() const { return turns * 6.2831855f; }

void TurnAngle::set_degrees(float degrees) { turns = wrap_turns(degrees / 360.0); }

float TurnAngle::get_degrees() const { return turns * 360.0f; }

// Directions outside 0..7 still give an angle inside the turn.
void TurnAngle::set_direction(int direction) { turns = wrap_turns(i8(direction) * 0.125); }

int TurnAngle::get_direction() const {
    // A midway angle goes to the higher direction, unlike in ByteAngle: 0.0625 turns gives 1. Near
    // the full turn 0.95 gives 8, which the remainder brings to 0.
    int d = int(std::floor(turns * 8.0f + 0.5f));
    return ((d % 8) + 8) % 8;
}

TurnAngle TurnAngle::negate() const {
    TurnAngle a;
    a.turns = wrap_turns(-double(turns));
    return a;
}

TurnAngle TurnAngle::plus(TurnAngle other) const {
    TurnAngle a;
    a.turns = wrap_turns(double(turns + other.turns));
    return a;
}

TurnAngle TurnAngle::minus(TurnAngle other) const {
    TurnAngle a;
    a.turns = wrap_turns(double(turns - other.turns));
    return a;
}

void TurnAngle::add(TurnAngle other) { turns = wrap_turns(double(turns + other.turns)); }

void TurnAngle::sub(TurnAngle other) { turns = wrap_turns(double(turns - other.turns)); }

float TurnAngle::abs() const { return turns <= 0.5f ? turns : 1.0f - turns; }

float TurnAngle::diff(TurnAngle other) const {
    float d = turns > other.turns ? turns - other.turns : other.turns - turns;
    return d > 0.5f ? 1.0f - d : d;
}

// Follows the byte form, ties included, with the step in turns: from 0.9 toward 0.1 by 0.15 it
// goes up to 1.05, which wraps to 0.05.
bool TurnAngle::turn_toward(TurnAngle target, float step) {
    if (diff(target) <= step) {
        turns = target.turns;
        return true;
    }
    bool up;
    if (turns >= target.turns)
        up = turns - target.turns > 0.5f;
    else
        up = !(target.turns - turns > 0.5f);
    turns = wrap_turns(double(up ? turns + step : turns - step));
    return false;
}

float TurnAngle::sin() const { return float(std::sin(turns * kTwoPi)); }

float TurnAngle::cos() const { return float(std::cos(turns * kTwoPi)); }

void TurnAngle::set_atan2(double x, double y) { set_radians(float(std::atan2(y, x))); }

// ---- Compass directions ----
// Products are taken in 64 bits so that far-apart points cannot overflow.

int direction8(int x1, int y1, int x2, int y2) {
    i64 dx = i64(x2) - x1;
    i64 dy = i64(y2) - y1;
    i64 e = dx < 0 ? -dx : dx;
    i64 f = dy < 0 ? -dy : dy;
    i64 m = e > f ? e : f;
    // Straight when one distance is at least twice the other, diagonal otherwise: from (0, 0),
    // (10, 5) gives 2 and (10, 6) gives 3. Equal points give 0.
    if (x1 == x2 || m >= 2 * e) return y1 < y2 ? 4 : 0;
    if (m < 2 * f) {
        if (y1 < y2) return x2 < x1 ? 5 : 3;
        return x2 < x1 ? 7 : 1;
    }
    return x2 < x1 ? 6 : 2;
}

int direction16(int x1, int y1, int x2, int y2) {
    i64 dx = i64(x2) - x1;
    i64 dy = i64(y2) - y1;
    i64 e = dx < 0 ? -dx : dx;
    i64 f = dy < 0 ? -dy : dy;
    // Diagonal when neither distance reaches one and a half times the other.
    if (2 * f < 3 * e && 2 * e < 3 * f) {
        if (dx <= 0) return dy <= 0 ? 7 : 5;
        return dy <= 0 ? 1 : 3;
    }
    if (2 * f < 3 * e) {
        if (dx > 0) {
            // Off the diagonals, a smaller distance of at least a fifth of the larger gives an
            // in-between direction: (10, 3) has 15 >= 10 and gives 10, between 2 and 3, while (10,
            // 1) gives 2.
            if (5 * dy >= dx) return 10;
            if (-5 * dy < dx) return 2;
            return 9;
        }
        if (dx >= -5 * dy) return 13;
        if (dx < 5 * dy) return 6;
        return 14;
    }
    if (dy > 0) {
        if (5 * dx >= dy) return 11;
        if (-5 * dx < dy) return 4;
        return 12;
    }
    if (dy >= -5 * dx) return 8;
    if (dy < 5 * dx) return 0;
    return 15;
}
