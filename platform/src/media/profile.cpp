// The reader of the writer's profile files: an XML text with a "profile"
// element whose "streamconfig" children describe the streams. Only the
// values the writer uses are taken (codec, bit rate, frame size and time,
// key-frame spacing, sound format); every other element and attribute is
// skipped, so a profile written for the media runtime reads as it is.
// The text is bounded by its size and by its first NUL, never beyond.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/media.h"

namespace plat {
namespace {

// The major-type identifiers of a stream configuration: the four-character
// codes "vids" and "auds" in the standard media-type form.
constexpr const char* kVideoMajor = "73646976-0000-0010-8000-00aa00389b71";
constexpr const char* kAudioMajor = "73647561-0000-0010-8000-00aa00389b71";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool same_text(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// 8-bit text, or UTF-16 (little-endian) after its mark with everything
// outside ASCII as '?': the values read are all ASCII.
std::string narrow_text(const unsigned char* p, std::size_t size) {
    std::string text;
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        for (std::size_t i = 2; i + 1 < size; i += 2) {
            const unsigned unit = p[i] | (unsigned(p[i + 1]) << 8);
            if (unit == 0) break;
            text.push_back(unit < 0x80 ? char(unit) : '?');
        }
        return text;
    }
    std::size_t i = (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    for (; i < size && p[i] != 0; ++i) text.push_back(char(p[i]));
    return text;
}

// A non-negative decimal number, at most 2^62; anything else gives 0.
std::int64_t number(const std::string& s) {
    std::int64_t v = 0;
    if (s.empty()) return 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        if (v > (std::int64_t(1) << 62) / 10) return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::int32_t number32(const std::string& s) {
    const std::int64_t v = number(s);
    return v > 0x7FFFFFFF ? 0 : std::int32_t(v);
}

// The major type without its braces.
std::string bare_guid(const std::string& s) {
    std::size_t b = 0, e = s.size();
    if (e && s[0] == '{') b = 1;
    if (e > b && s[e - 1] == '}') --e;
    return s.substr(b, e - b);
}

class ProfileParser {
public:
    ProfileParser(const std::string& text, MediaProfile* out) : text(text), out(out) {}

    // Null on success, else the reason.
    const char* run() {
        std::size_t i = 0;
        while ((i = text.find('<', i)) != std::string::npos) {
            if (text.compare(i, 4, "<!--") == 0) {
                const std::size_t end = text.find("-->", i + 4);
                if (end == std::string::npos) return "unterminated comment";
                i = end + 3;
                continue;
            }
            if (const char* failure = element(&i)) return failure;
        }
        if (!seen_profile) return "no profile element";
        if (!out->video.present && !out->audio.present) return "no stream configuration";
        return nullptr;
    }

private:
    enum class Stream { none, video, audio, skipped };

    static bool is_name_char(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
               c == '-' || c == '.';
    }
    void skip_blanks(std::size_t* i) const {
        while (*i < text.size() && (text[*i] == ' ' || text[*i] == '\t' || text[*i] == '\r' || text[*i] == '\n')) ++*i;
    }
    std::string name_at(std::size_t* i) const {
        const std::size_t b = *i;
        while (*i < text.size() && is_name_char(text[*i])) ++*i;
        return text.substr(b, *i - b);
    }

    // One tag from its '<'; `*i` ends after its '>'.
    const char* element(std::size_t* i) {
        ++*i;
        const bool closing = *i < text.size() && text[*i] == '/';
        const bool declaration = *i < text.size() && (text[*i] == '?' || text[*i] == '!');
        if (closing || declaration) {
            ++*i;
            const std::string name = name_at(i);
            const std::size_t end = text.find('>', *i);
            if (end == std::string::npos) return "unterminated tag";
            *i = end + 1;
            if (closing && same_text(name, "streamconfig")) stream = Stream::none;
            return nullptr;
        }
        const std::string name = name_at(i);
        if (name.empty()) return "a tag without a name";
        begin(name);
        for (;;) {
            skip_blanks(i);
            if (*i >= text.size()) return "unterminated tag";
            if (text[*i] == '>') {
                ++*i;
                return nullptr;
            }
            if (text[*i] == '/') {
                if (*i + 1 >= text.size() || text[*i + 1] != '>') return "a stray '/' in a tag";
                *i += 2;
                if (same_text(name, "streamconfig")) stream = Stream::none;
                return nullptr;
            }
            const std::string attr = name_at(i);
            if (attr.empty()) return "an attribute without a name";
            skip_blanks(i);
            if (*i >= text.size() || text[*i] != '=') return "an attribute without a value";
            ++*i;
            skip_blanks(i);
            if (*i >= text.size() || (text[*i] != '"' && text[*i] != '\'')) return "an unquoted value";
            const char quote = text[*i];
            const std::size_t end = text.find(quote, *i + 1);
            if (end == std::string::npos) return "an unterminated value";
            value(name, attr, text.substr(*i + 1, end - *i - 1));
            *i = end + 1;
        }
    }

    void begin(const std::string& name) {
        if (same_text(name, "profile")) seen_profile = true;
        // The stream's kind comes with its major type; until then it counts
        // as one to skip.
        if (same_text(name, "streamconfig")) stream = Stream::skipped;
    }

    void value(const std::string& element, const std::string& attr, const std::string& v) {
        if (same_text(element, "streamconfig")) {
            if (same_text(attr, "majortype")) {
                const std::string guid = bare_guid(v);
                if (same_text(guid, kVideoMajor) && !out->video.present) {
                    stream = Stream::video;
                    out->video.present = true;
                    out->video.bit_rate = pending_bit_rate;
                } else if (same_text(guid, kAudioMajor) && !out->audio.present) {
                    stream = Stream::audio;
                    out->audio.present = true;
                    out->audio.bit_rate = pending_bit_rate;
                }
                pending_bit_rate = 0;
            } else if (same_text(attr, "bitrate")) {
                // The bit rate may come before the major type.
                if (stream == Stream::video)
                    out->video.bit_rate = number32(v);
                else if (stream == Stream::audio)
                    out->audio.bit_rate = number32(v);
                else
                    pending_bit_rate = number32(v);
            }
            return;
        }
        if (stream == Stream::video) {
            MediaProfile::Video& video = out->video;
            if (same_text(element, "videomediaprops") && same_text(attr, "maxkeyframespacing"))
                video.key_spacing = number(v);
            else if (same_text(element, "videoinfoheader") && same_text(attr, "avgtimeperframe"))
                video.frame_time = number(v);
            else if (same_text(element, "bitmapinfoheader") && same_text(attr, "biwidth"))
                video.width = number32(v);
            else if (same_text(element, "bitmapinfoheader") && same_text(attr, "biheight"))
                video.height = number32(v);
            else if (same_text(element, "bitmapinfoheader") && same_text(attr, "bicompression"))
                std::snprintf(video.codec, sizeof video.codec, "%.4s", v.c_str());
        } else if (stream == Stream::audio && same_text(element, "waveformatex")) {
            MediaProfile::Audio& audio = out->audio;
            if (same_text(attr, "wformattag"))
                audio.format_tag = number32(v);
            else if (same_text(attr, "nchannels"))
                audio.channels = number32(v);
            else if (same_text(attr, "nsamplespersec"))
                audio.rate = number32(v);
        }
    }

    const std::string& text;
    MediaProfile* out;
    Stream stream = Stream::none;
    bool seen_profile = false;
    std::int32_t pending_bit_rate = 0;
};

}  // namespace

bool read_media_profile(const void* data, std::size_t size, MediaProfile* out, char* error, std::size_t error_size) {
    *out = MediaProfile{};
    const std::string text = narrow_text(static_cast<const unsigned char*>(data), data ? size : 0);
    const char* failure = ProfileParser(text, out).run();
    if (failure && error && error_size) std::snprintf(error, error_size, "%s", failure);
    if (failure) *out = MediaProfile{};
    return failure == nullptr;
}

}  // namespace plat
