/*
 * Builds FLIC data from the inside out as byte strings: the chunk functions encode a palette or an
 * image, flic_frame joins chunks into a frame, and flic_file puts the blocks behind the header.
 * Both delta encoders send each row through delta_row, which finds the changed stretches and has
 * delta_packets write them. No state is kept between calls, so the caller must pass as the
 * previous image the one the reader holds when the chunk is applied. Input that does not fit a
 * checked field throws std::invalid_argument.
 */
#include "tools/datagen/flic_writer.h"
#include "tools/datagen/bytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {
namespace {

void check_image(int width, int height, const FlicImage& pixels, const char* what) {
    // The signs are tested first because the cast to size_t would turn a negative side into a huge
    // number.
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument(std::string(what) + ": image size does not match");
}

// Length of the stretch of equal values starting at `at` (at most `cap`).
template <typename Get>
int run_length(Get get, int at, int end, int cap) {
    // The count starts at 1 without a test, so `at` must lie below `end`. The loop checks the
    // bound before it calls `get`, so nothing past `end` is read.
    int n = 1;
    while (at + n < end && n < cap && get(at + n) == get(at)) n++;
    return n;
}

// One changed stretch [from, to) of a delta row, as packets of `unit` bytes:
// repeats (negative count) for 3+ equal units, copies (positive) otherwise.
// The first packet carries `skip`; the packets are appended to `out`.
template <typename Get>
int delta_packets(std::string& out, Get get, int from, int to, unsigned skip, int unit) {
    int packets = 0;
    int x = from;
    while (x < to) {
        // The cap is 128 because the count is stored negated in one signed byte, whose lowest
        // value is -128. A repeat of 5 is written as 0xFB.
        int run = run_length(get, x, to, 128);
        put_u8(out, skip);
        // The gap lies before the first packet only; later packets of the stretch follow on
        // directly.
        skip = 0;
        if (run >= 3) {
            put_u8(out, unsigned(-run));
            for (int b = 0; b < unit; b++) put_u8(out, (get(x) >> (8 * b)) & 0xFF);
            x += run;
        } else {
            // Collects units until three equal ones begin, which pay better as a repeat: 1 2 7 7 7
            // gives a copy of 2 and then a repeat of 3. Since the run at `x` is shorter than 3
            // here, n reaches at least 1 and the outer loop moves on. 127 is the largest positive
            // signed byte.
            int n = 0;
            while (x + n < to && n < 127 && run_length(get, x + n, to, 3) < 3) n++;
            put_u8(out, unsigned(n));
            for (int k = 0; k < n; k++)
                for (int b = 0; b < unit; b++) put_u8(out, (get(x + k) >> (8 * b)) & 0xFF);
            x += n;
        }
        packets++;
    }
    return packets;
}

// The packets of one row against the previous image, in units of `unit`
// bytes over `units` columns. Gaps longer than a skip byte holds get empty
// copy packets in between.
template <typename Cur, typename Prev>
int delta_row(std::string& out, Cur cur, Prev prev, int units, int unit) {
    // Skips are stored in bytes but counted here in units, so the limit is 255 columns for single
    // bytes and 127 for pairs (254 bytes).
    const int max_gap = 255 / unit;
    int packets = 0;
    int x = 0;
    while (true) {
        int start = x;
        while (x < units && cur(x) == prev(x)) x++;
        // Equal columns at the end of a row need no packet. A row without changes therefore
        // returns 0, which flic_word_delta_chunk uses to recognise it.
        if (x == units) break;
        int gap = x - start;
        // A gap of 600 single bytes becomes two empty packets of 255, and the remaining 90 go into
        // the skip of the first real packet. The empty packets count too, since the reader steps
        // through them like the others.
        while (gap > max_gap) {
            put_u8(out, unsigned(max_gap * unit));
            put_u8(out, 0);
            gap -= max_gap;
            packets++;
        }
        int end = x;
        while (end < units && cur(end) != prev(end)) end++;
        packets += delta_packets(out, cur, x, end, unsigned(gap * unit), unit);
        x = end;
    }
    return packets;
}

}  // namespace

std::string flic_chunk(std::uint16_t type, const std::string& data) {
    std::string out;
    put_u32(out, std::uint32_t(data.size() + 6));
    put_u16(out, type);
    return out + data;
}

std::string flic_palette_chunk(std::uint16_t type, const std::vector<std::uint8_t>& palette,
                               const std::vector<std::uint8_t>* previous) {
    if (palette.size() != 768 || (previous && previous->size() != 768))
        throw std::invalid_argument("flic_palette_chunk: a palette has 768 bytes");
    if (type != kFlicPalette256 && type != kFlicPalette64)
        throw std::invalid_argument("flic_palette_chunk: not a palette chunk type");
    std::string packets;
    int count = 0;
    // Without a previous palette no colour counts as the same, so the loop below finds a single
    // stretch from 0 to 256.
    auto same = [&](int c) {
        return previous && palette[c * 3] == (*previous)[c * 3] && palette[c * 3 + 1] == (*previous)[c * 3 + 1] &&
               palette[c * 3 + 2] == (*previous)[c * 3 + 2];
    };
    int last_end = 0;
    for (int c = 0; c < 256;) {
        if (same(c)) {
            c++;
            continue;
        }
        int end = c;
        while (end < 256 && !same(end)) end++;
        // The skip counts from the end of the last packet, not from colour 0. If colours 3, 4 and
        // 10 changed, the packets are skip 3 with 2 colours and skip 5 with 1 colour.
        put_u8(packets, unsigned(c - last_end));
        // A full 256 does not fit a byte and wraps to 0, the value that stands for all colours.
        put_u8(packets, unsigned((end - c) & 0xFF));
        packets.append(reinterpret_cast<const char*>(palette.data()) + c * 3, size_t(end - c) * 3);
        count++;
        last_end = c = end;
    }
    std::string data;
    put_u16(data, unsigned(count));
    return flic_chunk(type, data + packets);
}

std::string flic_black_chunk() { return flic_chunk(kFlicBlack, ""); }

std::string flic_copy_chunk(const FlicImage& pixels) {
    return flic_chunk(kFlicCopy, std::string(pixels.begin(), pixels.end()));
}

std::string flic_byte_run_chunk(int width, int height, const FlicImage& pixels) {
    check_image(width, height, pixels, "flic_byte_run_chunk");
    std::string data;
    for (int y = 0; y < height; y++) {
        const std::uint8_t* line = pixels.data() + size_t(y) * size_t(width);
        auto get = [line](int x) { return unsigned(line[x]); };
        std::string packets;
        int count = 0;
        for (int x = 0; x < width; count++) {
            // The signs are the reverse of those in delta_packets: a positive count repeats and a
            // negative one copies. The row 5 5 5 5 1 2 becomes 4, 5 and then 0xFE, 1, 2.
            int run = run_length(get, x, width, 127);
            if (run >= 3) {
                put_u8(packets, unsigned(run));
                put_u8(packets, line[x]);
                x += run;
                continue;
            }
            int n = 0;
            while (x + n < width && n < 128 && run_length(get, x + n, width, 3) < 3) n++;
            put_u8(packets, unsigned(-n));
            packets.append(reinterpret_cast<const char*>(line) + x, size_t(n));
            x += n;
        }
        // The packet count of a row is a single byte, so a row that needs more is refused rather
        // than written with a wrapped count.
        if (count > 255) throw std::invalid_argument("flic_byte_run_chunk: a row needs more than 255 packets");
        put_u8(data, unsigned(count));
        data += packets;
    }
    return flic_chunk(kFlicByteRun, data);
}

std::string flic_byte_delta_chunk(int width, int height, const FlicImage& previous, const FlicImage& pixels) {
    check_image(width, height, pixels, "flic_byte_delta_chunk");
    check_image(width, height, previous, "flic_byte_delta_chunk");
    auto row_changed = [&](int y) {
        for (int x = 0; x < width; x++)
            if (pixels[size_t(y) * width + x] != previous[size_t(y) * width + x]) return true;
        return false;
    };
    int first = 0;
    while (first < height && !row_changed(first)) first++;
    int last = height - 1;
    while (last >= first && !row_changed(last)) last--;
    // With equal images `first` has run to `height`. The range 0 to -1 makes the line count below
    // 0 and keeps the loop from running, so the chunk is valid but changes nothing.
    if (first >= height) {
        first = 0;
        last = -1;
    }
    if (first > 0xFFFF) throw std::invalid_argument("flic_byte_delta_chunk: first row beyond 65535");

    std::string data;
    put_u16(data, unsigned(first));
    put_u16(data, unsigned(last - first + 1));
    // An unchanged row between the first and the last changed one still gets its count byte, 0,
    // because the reader takes the rows strictly in order.
    for (int y = first; y <= last; y++) {
        const std::uint8_t* cur = pixels.data() + size_t(y) * width;
        const std::uint8_t* old = previous.data() + size_t(y) * width;
        std::string packets;
        int count = delta_row(
            packets, [cur](int x) { return unsigned(cur[x]); }, [old](int x) { return unsigned(old[x]); }, width, 1);
        if (count > 255) throw std::invalid_argument("flic_byte_delta_chunk: a row needs more than 255 packets");
        put_u8(data, unsigned(count));
        data += packets;
    }
    return flic_chunk(kFlicByteDelta, data);
}

std::string flic_word_delta_chunk(int width, int height, const FlicImage& previous, const FlicImage& pixels) {
    check_image(width, height, pixels, "flic_word_delta_chunk");
    check_image(width, height, previous, "flic_word_delta_chunk");
    const int pairs = width / 2;
    // The pairs leave out the last column of an odd width, so that pixel is compared and written
    // separately.
    const bool odd = width % 2 != 0;
    std::string data;
    int lines = 0;
    // Unchanged rows are only counted until a changed one follows, so those at the bottom of the
    // image write nothing.
    int pending_skip = 0;
    for (int y = 0; y < height; y++) {
        const std::uint8_t* cur = pixels.data() + size_t(y) * width;
        const std::uint8_t* old = previous.data() + size_t(y) * width;
        // The left pixel is the low byte. delta_packets writes low bytes first, so the pixels come
        // out in their order on the row.
        auto cur_pair = [cur](int i) { return unsigned(cur[2 * i] | (cur[2 * i + 1] << 8)); };
        auto old_pair = [old](int i) { return unsigned(old[2 * i] | (old[2 * i + 1] << 8)); };
        std::string packets;
        int count = delta_row(packets, cur_pair, old_pair, pairs, 2);
        bool last_changed = odd && cur[width - 1] != old[width - 1];
        if (count == 0 && !last_changed) {
            pending_skip++;
            continue;
        }
        while (pending_skip > 0) {
            // A skip word is the negative row count in 16 bits, with both top bits set: 3 rows
            // give 0xFFFD. The largest step, 16384, gives 0xC000; one more would clear a top bit
            // and change the word's meaning.
            int k = pending_skip < 16384 ? pending_skip : 16384;
            put_u16(data, unsigned(0x10000 - k));
            pending_skip -= k;
        }
        // The top bits 10 mark the last-byte word, which must precede the packet count. If only
        // this pixel changed, the count that follows is 0.
        if (last_changed) put_u16(data, 0x8000u | cur[width - 1]);
        // Below 0x4000 both top bits stay clear, which is how a reader tells a packet count from a
        // skip or last-byte word.
        if (count >= 0x4000) throw std::invalid_argument("flic_word_delta_chunk: too many packets in a row");
        put_u16(data, unsigned(count));
        data += packets;
        // Only rows with data are counted; the skipped ones are not. The total is known after the
        // loop, so it goes into a separate head placed in front.
        lines++;
    }
    std::string head;
    put_u16(head, unsigned(lines));
    return flic_chunk(kFlicWordDelta, head + data);
}

std::string flic_frame(const std::vector<std::string>& chunks) {
    std::string body;
    for (const std::string& c : chunks) body += c;
    std::string out;
    put_u32(out, std::uint32_t(body.size() + 16));
    put_u16(out, 0xF1FA);
    put_u16(out, unsigned(chunks.size()));
    out.append(8, '\0');
    return out + body;
}

std::string flic_prefix_block(const std::string& body) {
    std::string out;
    put_u32(out, std::uint32_t(body.size() + 8));
    put_u16(out, 0xF100);
    put_u16(out, 0);
    return out + body;
}

std::string flic_file(int width, int height, const std::vector<std::string>& blocks, int depth, int frame_count) {
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF)
        throw std::invalid_argument("flic_file: size beyond 16 bits");
    std::string body;
    for (const std::string& b : blocks) body += b;
    std::string out;
    put_u32(out, std::uint32_t(body.size() + 128));
    put_u16(out, 0xAF12);
    // The default counts every block, so a caller that adds a prefix block must give the number of
    // frames itself if the header is to count frames alone.
    put_u16(out, unsigned(frame_count < 0 ? int(blocks.size()) : frame_count));
    put_u16(out, unsigned(width));
    put_u16(out, unsigned(height));
    put_u16(out, unsigned(depth));
    // The fields above take 14 bytes; the resize fills the header with zeros up to its fixed 128.
    out.resize(128, '\0');
    return out + body;
}

void write_flic(const std::string& path, const std::string& bytes) { write_file(path, bytes); }

}  // namespace datagen
