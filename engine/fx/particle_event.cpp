// The particle event classes: what each reads from the script and what it
// does to a particle when its time comes.
#include "engine/fx/particle_event.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/misc.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/tokenizer.h"

// Turns event names from a script into objects that read a value range and later apply it to
// particles. The factory picks the class, parse fills the range from the tokens, and apply runs
// once the particle reaches the event. Unless the event is a fade, apply first sets a value drawn
// from the range; it then sets the rate of change that leads to the next fade event, or zero when
// there is none. That link is an index into the sequence's event list, with 0 for no link, so it
// must be made after the list has its final order.
const ParticleEvent* ParticleEvent::fade_target() const {
    if (!next_fade || !sequence) return nullptr;
    void* slot = sequence->events.get(next_fade);
    return slot ? *static_cast<ParticleEvent**>(slot) : nullptr;
}

// The time over which a rate is spread: events at 2 and 5 give 3. Two events at the same time
// would give 0 and a division by zero in the callers, so 1 is used instead.
float ParticleEvent::fade_span(const ParticleEvent& target) const {
    const float span = target.time - time;
    return span == 0.0f ? 1.0f : span;
}

// Expects the keyword as the current token, in any case, and leaves the first token after the
// equals sign current, which is where the value parsers of the callers begin.
void ParticleEvent::expect_keyword(ParticleEmitterTokenizer& tokens, const char* keyword, const char* display) const {
    char message[64];
    ParticleToken* t = tokens.current_token();
    if (!t || strcasecmp(t->text, keyword) != 0) {
        std::snprintf(message, sizeof message, "Expecting %s!", display);
        throw_particle_error(message);
    }
    t = tokens.next_token();
    if (t->kind != PTK_EQUALS) {
        std::snprintf(message, sizeof message, "Expecting = after %s.", display);
        throw_particle_error(message);
    }
    tokens.next_token();
}

namespace {

// The cast keeps the low eight bits and does not clamp: 255 stays 255, 256 becomes 0 and 300
// becomes 44.
u8 channel_byte(float value) { return u8(truncate_to_i32(value)); }

// The events whose value is one number: where the number goes in a particle
// and where its rate goes.
struct ScalarSlot {
    ParticleEventKind kind;
    const char* keyword;
    const char* display;
    float Particle::*value;  // null for the byte channels
    u8 Particle::*channel;
    // Null for the velocity axes, whose rates are reached through velocity_axis, and for the event
    // timer, which has no rate.
    float Particle::*rate;
    i32 velocity_axis;  // 0..2 for the velocity axes, else -1
};

// The velocity rows leave all three member pointers null, so code that uses a row must test
// velocity_axis before it follows a pointer.
const ScalarSlot kScalarSlots[] = {
    {PEV_SIZE, "SIZE", "Size", &Particle::size, nullptr, &Particle::size_rate, -1},
    {PEV_COLOR_RED, "COLORRED", "ColorRed", nullptr, &Particle::red, &Particle::red_rate, -1},
    {PEV_COLOR_GREEN, "COLORGREEN", "ColorGreen", nullptr, &Particle::green, &Particle::green_rate, -1},
    {PEV_COLOR_BLUE, "COLORBLUE", "ColorBlue", nullptr, &Particle::blue, &Particle::blue_rate, -1},
    {PEV_COLOR_ALPHA, "COLORALPHA", "ColorAlpha", nullptr, &Particle::alpha, &Particle::alpha_rate, -1},
    {PEV_VELOCITY_X, "VELOCITYX", "VelocityX", nullptr, nullptr, nullptr, 0},
    {PEV_VELOCITY_Y, "VELOCITYY", "VelocityY", nullptr, nullptr, nullptr, 1},
    {PEV_VELOCITY_Z, "VELOCITYZ", "VelocityZ", nullptr, nullptr, nullptr, 2},
    {PEV_EVENT_TIMER, "EVENTTIMER", "EventTimer", &Particle::event_clock, nullptr, nullptr, -1},
};

// Any index other than 0 or 1 gives z, so callers check for -1 first.
float& axis(D3DVECTOR& v, i32 i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

class ParticleEventScalar : public ParticleEvent {
public:
    explicit ParticleEventScalar(const ScalarSlot& slot_) : slot(slot_) { kind = slot.kind; }

    // The timer row has no rate member to fade with.
    bool supports_fade() const override { return slot.kind != PEV_EVENT_TIMER; }

    void parse(ParticleEmitterTokenizer& tokens) override {
        expect_keyword(tokens, slot.keyword, slot.display);
        value = tokens.parse_number();
    }

    // A fade event writes no value: the particle keeps what it has reached, and the next rate
    // starts from there. For example, a size of 2 with a target that draws 8 three time units
    // later gets a rate of (8 - 2) / 3 = 2.
    void apply(Particle& p) override {
        // Must return before the rate code, because rate_of would follow the null rate pointer of
        // the timer row.
        if (slot.kind == PEV_EVENT_TIMER) {
            p.event_clock = value.pick();
            return;
        }
        if (!fade) write(p, value.pick());
        const ParticleEvent* target = fade_target();
        float rate = 0.0f;
        if (target) {
            // The cast needs the linked target to be a scalar event too. The goal is drawn anew
            // for each particle, so particles of one sequence can fade towards different values.
            const float goal = static_cast<const ParticleEventScalar*>(target)->value.pick();
            rate = (target_value(goal) - read(p)) / fade_span(*target);
        }
        // Written without a target as well, so that a rate left by an earlier event stops here.
        rate_of(p) = rate;
    }

    FloatRange value{};

private:
    // A byte channel fades towards the byte it would be set to.
    float target_value(float goal) const { return slot.channel ? float(channel_byte(goal)) : goal; }

    float read(Particle& p) const {
        if (slot.velocity_axis >= 0) return axis(p.velocity, slot.velocity_axis);
        if (slot.channel) return float(p.*slot.channel);
        return p.*slot.value;
    }

    void write(Particle& p, float v) const {
        if (slot.velocity_axis >= 0)
            axis(p.velocity, slot.velocity_axis) = v;
        else if (slot.channel)
            p.*slot.channel = channel_byte(v);
        else
            p.*slot.value = v;
    }

    float& rate_of(Particle& p) const {
        if (slot.velocity_axis >= 0) return axis(p.velocity_rate, slot.velocity_axis);
        return p.*slot.rate;
    }

    // Held by reference, so the row must outlive the event; the rows of kScalarSlots last for the
    // whole program.
    const ScalarSlot& slot;
};

class ParticleEventColor : public ParticleEvent {
public:
    ParticleEventColor() { kind = PEV_COLOR; }

    void parse(ParticleEmitterTokenizer& tokens) override {
        expect_keyword(tokens, "COLOR", "Color");
        value = tokens.parse_color();
    }

    void apply(Particle& p) override {
        if (!fade) {
            // Blended once for all channels, since each call draws a new weight and separate calls
            // would mix unrelated colours.
            const ParticleColor c = blend(value);
            p.red = c.red;
            p.green = c.green;
            p.blue = c.blue;
            p.alpha = c.alpha;
        }
        const ParticleEvent* target = fade_target();
        if (!target) {
            p.red_rate = p.green_rate = p.blue_rate = p.alpha_rate = 0.0f;
            return;
        }
        // The target must be a colour event as well. Rates are signed floats: red going from 200
        // to 50 over 3 time units changes by -50 per unit.
        const ParticleColor goal = blend(static_cast<const ParticleEventColor*>(target)->value);
        const float span = fade_span(*target);
        p.red_rate = (float(goal.red) - float(p.red)) / span;
        p.green_rate = (float(goal.green) - float(p.green)) / span;
        p.blue_rate = (float(goal.blue) - float(p.blue)) / span;
        p.alpha_rate = (float(goal.alpha) - float(p.alpha)) / span;
    }

    ColorRange value{};

private:
    // Red, green and blue share one weight, so the colour stays on the line
    // between the two colours; alpha is drawn apart.
    static ParticleColor blend(const ColorRange& range) {
        const i32 w = misc.random(256);
        // The weight counts towards the low colour: with w = 64, low 0 and high 200 the result is
        // 192 * 200 / 256 = 150, and w = 0 gives the high colour itself.
        auto mix = [w](u8 low, u8 high) { return u8((w * i32(low) + (256 - w) * i32(high)) / 256); };
        return {mix(range.min.red, range.max.red), mix(range.min.green, range.max.green),
                mix(range.min.blue, range.max.blue), u8(misc.random_range(range.min.alpha, range.max.alpha))};
    }
};

class ParticleEventVelocity : public ParticleEvent {
public:
    ParticleEventVelocity() { kind = PEV_VELOCITY; }

    void parse(ParticleEmitterTokenizer& tokens) override {
        expect_keyword(tokens, "VELOCITY", "Velocity");
        value = tokens.parse_vector();
    }

    void apply(Particle& p) override {
        if (!fade) p.velocity = value.pick();
        const ParticleEvent* target = fade_target();
        if (!target) {
            p.velocity_rate = {0.0f, 0.0f, 0.0f};
            return;
        }
        // One draw supplies the goal for all three axes, and the rates start from the velocity the
        // particle has now, whether it was just set or reached by a fade.
        const D3DVECTOR goal = static_cast<const ParticleEventVelocity*>(target)->value.pick();
        const float span = fade_span(*target);
        p.velocity_rate = {(goal.x - p.velocity.x) / span, (goal.y - p.velocity.y) / span,
                           (goal.z - p.velocity.z) / span};
    }

    VectorRange value{};
};

bool contains(const char* name, const char* word) { return std::strstr(name, word) != nullptr; }

const ScalarSlot& scalar_slot(ParticleEventKind kind) {
    for (const ScalarSlot& s : kScalarSlots)
        if (s.kind == kind) return s;
    // A kind without a row falls back to the Size row; the factory below asks only for kinds that
    // have one.
    return kScalarSlots[0];
}

}  // namespace

// Names match in any case and by containment, so extra text around a keyword is accepted, except
// for plain Color and Velocity. The caller receives a new object, or null when no keyword is
// found.
ParticleEvent* create_particle_event(const char* name) {
    constexpr size_t kMaxName = 400;
    char upper[kMaxName + 1];
    size_t n = 0;
    // Characters past the 400th are ignored, which leaves room for the terminator.
    for (; name[n] && n < kMaxName; ++n) upper[n] = char(name[n] >= 'a' && name[n] <= 'z' ? name[n] - 32 : name[n]);
    upper[n] = 0;
    // Tested in this order: the longer colour and velocity names contain
    // the shorter ones.
    if (contains(upper, "SIZE")) return new ParticleEventScalar(scalar_slot(PEV_SIZE));
    // The length test makes this an exact match: "ColorRed" also contains COLOR but has 8
    // characters, so it passes on to the channel tests.
    if (contains(upper, "COLOR") && n == 5) return new ParticleEventColor();
    if (contains(upper, "COLORRED")) return new ParticleEventScalar(scalar_slot(PEV_COLOR_RED));
    if (contains(upper, "COLORGREEN")) return new ParticleEventScalar(scalar_slot(PEV_COLOR_GREEN));
    if (contains(upper, "COLORBLUE")) return new ParticleEventScalar(scalar_slot(PEV_COLOR_BLUE));
    if (contains(upper, "COLORALPHA")) return new ParticleEventScalar(scalar_slot(PEV_COLOR_ALPHA));
    if (contains(upper, "VELOCITY") && n == 8) return new ParticleEventVelocity();
    if (contains(upper, "VELOCITYX")) return new ParticleEventScalar(scalar_slot(PEV_VELOCITY_X));
    if (contains(upper, "VELOCITYY")) return new ParticleEventScalar(scalar_slot(PEV_VELOCITY_Y));
    if (contains(upper, "VELOCITYZ")) return new ParticleEventScalar(scalar_slot(PEV_VELOCITY_Z));
    if (contains(upper, "EVENTTIMER")) return new ParticleEventScalar(scalar_slot(PEV_EVENT_TIMER));
    return nullptr;
}
