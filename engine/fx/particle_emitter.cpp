// Compiled particle systems: the definition record, its event sequences and
// the compiler of the particle script language.
#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/particle_event.h"
#include "engine/fx/particle_state.h"
#include "engine/fx/tokenizer.h"
#include "engine/scene/plane.h"

namespace {

constexpr const char* kCompileSuccess = "0 error(s), you're good to go!";
constexpr const char* kSupportedVersion = "1.00";
// Vertex format kind of the quad mesh: position, colour, one texture pair.
constexpr u8 kQuadVertexKind = 4;

// `out` needs capacity + 1 bytes, one for the closing zero. Longer text is cut without an error.
// `text` need not end at `length`, so callers can copy from the middle of a token.
void copy_name(char* out, i32 capacity, const char* text, size_t length) {
    const size_t n = std::min(length, size_t(capacity));
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

ParticleModelRelease particle_model_release = nullptr;
char particle_compile_message[kParticleCompileMessageChars + 1];

// Drops two characters from each end of the token, the quote and one more. A token of 12
// characters gives the 8 from the third to the tenth; one of four or fewer gives an empty name.
// `out` needs capacity + 1 bytes.
void particle_file_name(char* out, i32 capacity, const char* token_text) {
    const size_t length = std::strlen(token_text);
    if (length <= 4) {
        out[0] = 0;
        return;
    }
    copy_name(out, capacity, token_text + 2, length - 4);
}

// ---- sequences --------------------------------------------------------------

ParticleEventSequence::ParticleEventSequence() {
    model_name[0] = texture_name[0] = name[0] = 0;
    events.init(sizeof(ParticleEvent*), kEventGrowStep, 0);
}

// release() returns at once for a sequence that was never initialised, so the event list itself is
// let go here in either case.
ParticleEventSequence::~ParticleEventSequence() {
    release();
    events.release();
}

void ParticleEventSequence::init() {
    if (initialised) return;
    model_definition = nullptr;
    initialised = 1;
}

void ParticleEventSequence::set_name(const char* text) { copy_name(name, kParticleNameChars, text, std::strlen(text)); }

// Loads by the stored name, so an overlong name is looked up in its cut form. A repeated call
// replaces the texture, and an empty name leaves the sequence with none.
void ParticleEventSequence::set_texture(const char* file_name) {
    copy_name(texture_name, kParticleTextureNameChars, file_name, std::strlen(file_name));
    if (texture) texture_manager.release(texture);
    texture = texture_name[0] ? texture_manager.load(texture_name, TextureManager::LOAD_IMAGE, false, false) : nullptr;
}

// Keeps the name and loads nothing here. Unlike in set_texture(), an empty name leaves the earlier
// one in place.
void ParticleEventSequence::set_model(const char* file_name) {
    if (!file_name[0]) return;
    copy_name(model_name, kParticleNameChars, file_name, std::strlen(file_name));
}

// Draws one time for each event from its range. This must come before sort_events(), which orders
// by the drawn time and not by the range.
void ParticleEventSequence::pick_event_times() {
    for (i32 i = events.count; i >= 1; --i) {
        ParticleEvent* e = event(i);
        e->time = e->time_range.pick();
    }
}

void ParticleEventSequence::sort_events() {
    if (events.count < 2) return;
    auto** first = reinterpret_cast<ParticleEvent**>(events.body);
    // Stable, so events with equal times stay in script order: times 0, 2, 0 become the first, the
    // third, then the second.
    std::stable_sort(first, first + events.count,
                     [](const ParticleEvent* a, const ParticleEvent* b) { return a->time < b->time; });
}

// Gives each event the 1-based place of the next later event of its kind that fades, or 0 when
// there is none. With size at 0, a colour fade at 1 and a size fade at 2, the first event gets 3
// and the others 0. Same-kind events that do not fade are passed over. The places hold only while
// the list keeps its order.
void ParticleEventSequence::link_fades() {
    for (i32 i = 1; i <= events.count; ++i) {
        ParticleEvent* e = event(i);
        e->next_fade = 0;
        for (i32 j = i + 1; j <= events.count; ++j) {
            const ParticleEvent* later = event(j);
            if (later->kind == e->kind && later->fade) {
                e->next_fade = u16(j);
                break;
            }
        }
    }
}

void ParticleEventSequence::release() {
    if (!initialised) return;
    // The list holds pointers, so the events must be deleted before the slots are cleared.
    for (i32 i = events.count; i >= 1; --i) delete event(i);
    events.clear(false);
    // The hook gets the sequence while model_handle is still set; the handle is zeroed afterwards.
    // With no hook installed the handle is simply dropped.
    if (model_handle && particle_model_release) particle_model_release(*this);
    model_handle = 0;
    model_definition = nullptr;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    initialised = 0;
}

// ---- the emitter record -----------------------------------------------------

ParticleEmitter::ParticleEmitter() { name[0] = 0; }

ParticleEmitter::~ParticleEmitter() {
    release(false);
    // A definition that was never initialised may still hold a list.
    drop_sequences();
}

// Needed before compile(), because parse_system_block() appends to the list made here. A second
// call changes nothing.
void ParticleEmitter::init() {
    if (initialised) return;
    // One dynamic mesh receives every quad of a frame.
    mesh = mem_new<Plane>(kQuadVertexKind, 1);
    mesh->alloc(0, 0, 0, 1);
    mesh->owner_kind = MESH_OWNER_PARTICLES;
    sequences = new DynArray();
    sequences->init(sizeof(ParticleEventSequence*), kSequenceGrowStep, 0);
    owns_sequences = 1;
    ref_count = 0;
    idle_countdown = kIdleCountdown;
    definition = nullptr;
    sequence_states = nullptr;
    attach_mode = 1;
    initialised = 1;
}

// Places count from 1. The list stores pointers, so get() yields the address of a slot, which is
// read once more to reach the sequence.
ParticleEventSequence* ParticleEmitter::sequence(i32 n) const {
    void* slot = sequences ? sequences->get(n) : nullptr;
    return slot ? *static_cast<ParticleEventSequence**>(slot) : nullptr;
}

void ParticleEmitter::clear_sequences() {
    if (!sequences) return;
    for (i32 i = sequences->count; i >= 1; --i) delete sequence(i);
    sequences->clear(false);
    sequences->set_capacity(kSequenceGrowStep);
}

void ParticleEmitter::set_name(const char* text) { copy_name(name, kParticleNameChars, text, std::strlen(text)); }

// The message is one global shared by all emitters, so each compile overwrites the last one's
// text. Read it before compiling another.
void ParticleEmitter::set_compile_message(const char* text) {
    copy_name(particle_compile_message, kParticleCompileMessageChars, text, std::strlen(text));
}

ParticleEvent* ParticleEmitter::create_event(const char* name) { return create_particle_event(name); }

// ---- the compiler -----------------------------------------------------------

namespace {

// Does not return, which is why the default cases that call it need no break. A long token is cut
// to fit the message buffer.
[[noreturn]] void unexpected(const ParticleToken& token, const char* where) {
    char message[ParticleScriptError::kMaxText + 1];
    std::snprintf(message, sizeof message, "Unexpected \"%s\" %s", token.text, where);
    throw_particle_error(message);
}

// The statement head of a property: not after `blocked`, then "=".
void property_head(ParticleEmitterTokenizer& tokens, bool blocked, const char* blocked_message) {
    // On entry the current token is the property's name; on return it is the first token of the
    // value, where the tokenizer's parse calls begin.
    if (blocked) throw_particle_error(blocked_message);
    if (tokens.next_token()->kind != PTK_EQUALS) throw_particle_error("Expected equals sign!");
    tokens.next_token();
}

bool is_named(const ParticleToken& token, const char* name) { return strcasecmp(token.text, name) == 0; }

// Drops the fraction, then keeps the low eight bits: 1.9 becomes 1, but 256 becomes 0 and -1
// becomes 255.
u8 low_byte(float value) { return u8(truncate_to_i32(value)); }

}  // namespace

// On failure the message holds the reason and the list is empty, but the name and system
// properties read before the error stay. They are not reset at the start either, so a blend mode
// the script leaves out keeps its earlier value.
bool ParticleEmitter::compile(const char* text) {
    clear_sequences();
    set_compile_message(kCompileSuccess);
    // One tokenizer is shared by all compiles, so it is reset first, and a second compile must not
    // start while one is running.
    ParticleEmitterTokenizer& tokens = particle_emitter_tokenizer;
    try {
        tokens.reset();
        tokens.tokenize(text);
        // Token positions count from 1; 0 stands for an empty script, which the next check
        // refuses.
        tokens.set_position(tokens.token_count() > 0 ? 1 : 0);
        if (tokens.token_count() < 2) throw_particle_error("This script is too small to be valid.");
        if (tokens.current_token()->kind != PTK_PARTICLESYSTEM)
            throw_particle_error("First word must be ParticleSystem.");
        const ParticleToken* t = tokens.next_token();
        if (t->kind != PTK_STRING) throw_particle_error("Must name particle system.");
        // The whole text between the quotes (an unterminated string ends
        // with its line end instead).
        const size_t length = std::strlen(t->text);
        // A token "Rain" with its quotes has six characters, so four are copied from the second
        // on. The length test keeps a one-character token from wrapping the unsigned subtraction.
        copy_name(name, kParticleNameChars, t->text + 1, length >= 2 ? length - 2 : 0);
        t = tokens.next_token();
        if (t->kind != PTK_NUMBER) throw_particle_error("Must have version number.");
        // Compares the text and not the number, so 1.0 is refused although its value is equal.
        if (std::strcmp(t->text, kSupportedVersion) != 0) {
            char message[128];
            std::snprintf(message, sizeof message,
                          "Version number mismatched.  The program currently supports version %s.", kSupportedVersion);
            throw_particle_error(message);
        }
        if (tokens.next_token()->kind != PTK_OPEN_BRACE)
            throw_particle_error("Missing opening brace for ParticleSystem block.");
        parse_system_block(tokens);
        // Drawn once per successful compile, after the block is read, since the block may set the
        // range.
        position = position_range.pick();
        return true;
    } catch (const ParticleScriptError& e) {
        set_compile_message(e.text);
    } catch (...) {
        // Also turns other failures, such as running out of memory, into a failed compile instead
        // of letting them reach the caller.
        set_compile_message("Unhandled exception in ParticleEmitter::compile.");
    }
    clear_sequences();
    return false;
}

// Each case must leave the current token on the next statement's first word, or the loop misreads
// what follows. The closing brace ends the block without being stepped over, and compile() does
// not look at the text behind it.
void ParticleEmitter::parse_system_block(ParticleEmitterTokenizer& tokens) {
    bool has_sequences = false;
    tokens.next_token();
    for (;;) {
        // `t` still names the property after the tokenizer has moved on to the value, and
        // is_named() below depends on that. The token must therefore stay in place while later
        // ones are read.
        const ParticleToken& t = *tokens.current_token();
        switch (t.kind) {
        case PTK_CLOSE_BRACE: return;
        case PTK_EVENTSEQUENCE: {
            has_sequences = true;
            auto* sequence = new ParticleEventSequence();
            sequence->init();
            // In the list before it is read, so a failure still frees it.
            sequences->append(&sequence);
            parse_sequence_block(*sequence, tokens);
            break;
        }
        case PTK_SYSTEM_VECTOR_PROPERTY:
            property_head(tokens, has_sequences,
                          "Cannot specify any particle system properties after specifying sequences.");
            position_range = tokens.parse_vector();
            break;
        case PTK_NUMERIC_PROPERTY: {
            property_head(tokens, has_sequences,
                          "Cannot specify any particle system properties after specifying sequences.");
            const FloatRange value = tokens.parse_number();
            // The low end of the value is used and its fraction dropped.
            const i16 blend = i16(truncate_to_i32(value.min));
            if (is_named(t, "SOURCEBLENDING"))
                source_blend = blend;
            else if (is_named(t, "DESTBLENDING"))
                dest_blend = blend;
            else
                throw_particle_error("Unknown particle system property!");
            break;
        }
        default: unexpected(t, "in Particle System Block!");
        }
    }
}

namespace {

// The numeric properties of a sequence and how each value is stored.
void set_numeric(ParticleEventSequence& s, const ParticleToken& t, FloatRange v) {
    // Most properties that store a single number take the low end of the range. NUMPARTICLES takes
    // the high end: 10 to 20 gives 20 particles. TIMEDELAY is scaled by 1000, so 0.5 is stored as
    // 500. Names match in either case.
    const float first = v.min;
    if (is_named(t, "LIFETIME"))
        s.lifetime = v;
    else if (is_named(t, "EMITRATE"))
        s.emit_rate = v;
    else if (is_named(t, "NUMPARTICLES"))
        s.num_particles = truncate_to_i32(v.max);
    else if (is_named(t, "LOOP"))
        s.loop = truncate_to_i32(first);
    else if (is_named(t, "FOLLOWCAMERA"))
        s.follow_camera = low_byte(first);
    else if (is_named(t, "SELFROTATION"))
        s.self_rotation = low_byte(first);
    else if (is_named(t, "SELFROTSPEED"))
        s.self_rot_speed = v;
    else if (is_named(t, "HAS_ROTATION"))
        s.has_rotation = low_byte(first);
    else if (is_named(t, "ISSMO"))
        s.is_smo = low_byte(first);
    else if (is_named(t, "RCHANGE"))
        s.r_change = low_byte(first);
    else if (is_named(t, "TEXTURENUMBER"))
        s.texture_count = truncate_to_i32(first);
    else if (is_named(t, "TEXTUREPERIOD"))
        s.texture_period = first;
    else if (is_named(t, "TIMEDELAY"))
        s.time_delay_ms = first * 1000.0f;
    else if (is_named(t, "ROTATION_SPEED"))
        s.rotation_speed = v;
    else if (is_named(t, "ORIR"))
        s.orir = first;
    else
        throw_particle_error("Unknown sequence numeric property!");
}

// The first three keep the whole range, to be drawn from later; the others store the low end
// alone.
void set_vector(ParticleEventSequence& s, const ParticleToken& t, const VectorRange& v) {
    if (is_named(t, "SPAWNDIR"))
        s.spawn_dir = v;
    else if (is_named(t, "EMITRADIUS"))
        s.emit_radius = v;
    else if (is_named(t, "GRAVITY"))
        s.gravity = v;
    else if (is_named(t, "ORIENTATION"))
        s.orientation = v.min;
    else if (is_named(t, "SELFROTAXIS"))
        s.self_rot_axis = v.min;
    else if (is_named(t, "ROTATION_CENTER"))
        s.rotation_center = v.min;
    else if (is_named(t, "ROTATION_AXIS"))
        s.rotation_axis = v.min;
    else if (is_named(t, "OFFSET"))
        s.offset = v.min;
    else
        throw_particle_error("Unknown sequence vector property!");
}

}  // namespace

void ParticleEmitter::parse_sequence_block(ParticleEventSequence& sequence, ParticleEmitterTokenizer& tokens) {
    const ParticleToken* head = tokens.next_token();
    if (head->kind != PTK_STRING) throw_particle_error("Must name particle sequence block!");
    char text[ParticleScriptError::kMaxText + 1];
    // The sequence name is trimmed like a file name, two characters at each end, unlike the
    // system's name, which loses just its quotes.
    particle_file_name(text, ParticleScriptError::kMaxText, head->text);
    sequence.set_name(text);
    if (tokens.next_token()->kind != PTK_OPEN_BRACE)
        throw_particle_error("Expected opening brace for particle sequence block!");
    tokens.next_token();
    constexpr const char* kAfterEvents = "Cannot specify any sequence properties after specifying events.";
    // Properties must come before events because parse_event() works out times from the sequence's
    // lifetime, which a later LIFETIME line would change too late.
    bool has_events = false;
    for (;;) {
        const ParticleToken& t = *tokens.current_token();
        switch (t.kind) {
        case PTK_CLOSE_BRACE:
            // The order matters: sorting needs the drawn times, and the fade links store list
            // places that a later sort would make wrong.
            sequence.pick_event_times();
            sequence.sort_events();
            sequence.link_fades();
            // Steps over the brace so that parse_system_block() resumes at the next statement.
            tokens.next_token();
            return;
        case PTK_TEXTURE:
        case PTK_MODEL: {
            if (has_events) throw_particle_error(kAfterEvents);
            if (tokens.next_token()->kind != PTK_EQUALS) throw_particle_error("Expected equals sign!");
            const ParticleToken* file = tokens.next_token();
            if (file->kind != PTK_STRING) throw_particle_error("Expected filename after texture sequence property.");
            particle_file_name(text, ParticleScriptError::kMaxText, file->text);
            if (t.kind == PTK_TEXTURE)
                sequence.set_texture(text);
            else
                sequence.set_model(text);
            tokens.next_token();
            break;
        }
        case PTK_NUMERIC_PROPERTY: {
            property_head(tokens, has_events, kAfterEvents);
            set_numeric(sequence, t, tokens.parse_number());
            break;
        }
        case PTK_VECTOR_PROPERTY: {
            property_head(tokens, has_events, kAfterEvents);
            set_vector(sequence, t, tokens.parse_vector());
            break;
        }
        case PTK_COLOROP:
            property_head(tokens, has_events, kAfterEvents);
            if (!is_named(t, "COLOROP")) throw_particle_error("Unknown sequence color op mode property!");
            sequence.color_op = tokens.parse_color_op();
            break;
        case PTK_ALPHAOP:
            property_head(tokens, has_events, kAfterEvents);
            if (!is_named(t, "ALPHAOP")) throw_particle_error("Unknown sequence alpha op mode property!");
            sequence.alpha_op = tokens.parse_alpha_op();
            break;
        case PTK_FADE:
        case PTK_AT:
        case PTK_INITIAL:
        case PTK_FINAL:
            has_events = true;
            // The time word is still the current token here, because parse_time() has to read it.
            parse_event(sequence, tokens);
            break;
        default: unexpected(t, "in Sequence Block!");
        }
    }
}

void ParticleEmitter::parse_event(ParticleEventSequence& sequence, ParticleEmitterTokenizer& tokens) {
    // Times are resolved against a span from 0 to the longest lifetime, so a lifetime of 2 to 3
    // gives 0 to 3.
    const ParticleTime time = tokens.parse_time(0.0f, sequence.lifetime.max);
    const ParticleToken& property = *tokens.current_token();
    if (property.kind != PTK_EVENT_NUMERIC_PROPERTY && property.kind != PTK_EVENT_VECTOR_PROPERTY &&
        property.kind != PTK_EVENT_COLOR_PROPERTY)
        throw_particle_error("Expecting particle property after time specifier!");
    ParticleEvent* event = nullptr;
    try {
        event = create_event(property.text);
        if (!event) throw_particle_error("Unknown event type, or there was an error creating this event.");
        if (time.fade && !event->supports_fade()) throw_particle_error("Fading is not supported on this event.");
        // Starts with the property name still the current token, so the event's own parser has to
        // step past it.
        event->parse(tokens);
        event->sequence = &sequence;
        // Just the range is stored here; the event's actual time is drawn when the sequence block
        // closes.
        event->time_range = time.range;
        event->fade = time.fade ? 1 : 0;
        // Ownership passes to the sequence here, so this must stay the last step of the try block.
        // If something after it threw, the handler would delete an event the list still holds, and
        // release() would delete it again.
        sequence.events.append(&event);
    } catch (const ParticleScriptError&) {
        // The event may still be null when creation failed, and deleting null does nothing. The
        // rethrow keeps the message for compile() to report.
        delete event;
        throw;
    } catch (...) {
        delete event;
        throw_particle_error("Unhandled exception creating event!");
    }
}
