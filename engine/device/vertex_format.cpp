/*
 * Streams vertices and indices into dynamic Direct3D 9 buffers, draws from them, and keeps frame
 * statistics and a command log. Each vertex kind has its own buffer, filled from front to back and
 * restarted when a block no longer fits; one index buffer works the same way. An append records
 * its block in the last_ fields, and the draw calls take their offsets from these, so data must be
 * appended before it is drawn. Two command logs alternate, one being written while the other holds
 * the previous frame.
 */
#include "engine/device/vertex_format.h"

#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/device/sys3d.h"

namespace {

// Rows are found by position, so a row's first number must equal its index. The fifth number is
// the vertex size in bytes and the last the FVF code, and the two must agree: 0x144 is a
// transformed position (16), a diffuse colour (4) and one texture coordinate pair (8), which makes
// 28.
const VertexFormatInfo vertex_formats[kVertexKinds] = {
    {0, 1, 1, 1, 28, 0, 0x144},    {1, 1, 0, 0, 36, 12, 0x152}, {2, 5, 0, 0, 68, 12, 0x552},
    {3, 1, 0, 1, 28, 0, 0x10142},  {4, 1, 0, 1, 24, 0, 0x142},  {5, 1, 0, 0, 72, 12, 0x540452},
    {6, 0, 0, 1, 20, 0, 0x62},     {7, 1, 0, 0, 72, 24, 0},     {8, 1, 0, 0, 40, 16, 0x156},
    {9, 3, 0, 0, 56, 12, 0x40252},
};

// A record is a 4-byte kind followed by its data: a name of up to 32 bytes with its terminator at
// byte 36, or a 4-byte primitive count.
constexpr i32 kLogRecordSize = 40;
constexpr i32 kLogGrowStep = 30;
constexpr i32 kLogTexture = 1;
constexpr i32 kLogDraw = 2;
constexpr u32 kStatPeriodMs = 3000;

D3DPRIMITIVETYPE primitive_type(i32 kind) {
    switch (kind) {
    case 1: return D3DPT_POINTLIST;
    case 2: return D3DPT_LINELIST;
    case 3: return D3DPT_LINESTRIP;
    case 5: return D3DPT_TRIANGLESTRIP;
    case 6: return D3DPT_TRIANGLEFAN;
    // Any other number, 4 included, draws a triangle list.
    default: return D3DPT_TRIANGLELIST;
    }
}

}  // namespace

const VertexFormatInfo* vertex_format_info(i32 kind) {
    if (kind < 0 || kind >= kVertexKinds) return nullptr;
    return &vertex_formats[kind];
}

// These buffers are in the default pool, so they must be released before a device reset and
// created again after it. Positions of 0 make the first append to each buffer lock with discard.
void Sys3d::create_dynamic_buffers() {
    for (i32 kind = 0; kind < kVertexKinds; ++kind) {
        const VertexFormatInfo& info = vertex_formats[kind];
        // The buffer of kind 5 is created without an FVF code, although its table row has one.
        // Kind 6 holds points and needs the matching usage flag.
        DWORD fvf = kind == 5 ? 0 : info.fvf;
        DWORD usage = dynamic_usage | (kind == 6 ? D3DUSAGE_POINTS : 0);
        HRESULT result = device->CreateVertexBuffer(kDynamicVertices * info.size, usage, fvf, D3DPOOL_DEFAULT,
                                                    &vertex_buffers[kind]);
        if (result != D3D_OK) error.fatal("Cannot create vertex buffer (%s)", d3d_error_name(result));
        vertex_positions[kind] = 0;
    }
    HRESULT result =
        device->CreateIndexBuffer(kDynamicIndices * 2, dynamic_usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &index_buffer);
    if (result != D3D_OK) error.fatal("Cannot create index buffer (%s)", d3d_error_name(result));
    index_position = 0;
    last_buffer = nullptr;
    // 127 is no vertex kind, so it matches none until the first append.
    last_kind = 127;
    last_first_vertex = last_stride = last_vertex_count = 0;
    last_first_index = last_index_count = 0;
}

// Pointers are cleared as they are released, so a second call does nothing, and last_buffer is not
// left pointing at a released buffer.
void Sys3d::release_dynamic_buffers() {
    for (IDirect3DVertexBuffer9*& buffer : vertex_buffers) {
        if (buffer) {
            buffer->Release();
            buffer = nullptr;
        }
    }
    if (index_buffer) {
        index_buffer->Release();
        index_buffer = nullptr;
    }
    last_buffer = nullptr;
}

// Copies one block in, binds the buffer for drawing and returns the block's first vertex. If the
// buffer held 1000 vertices and 900 were used, a block of 200 would not fit: it would go to 0 with
// discard, and the next would start at 200.
u32 Sys3d::append_vertices(i32 kind, const void* source, u32 count) {
    const VertexFormatInfo* info = vertex_format_info(kind);
    if (!info) error.fatal("Cannot append vertices of unknown kind %d", kind);
    u32 stride = info->size;
    IDirect3DVertexBuffer9* buffer = vertex_buffers[kind];
    u32& position = vertex_positions[kind];
    void* data = nullptr;
    HRESULT result;
    // A block larger than the whole buffer cannot be locked.
    if (count > kDynamicVertices) error.fatal("Cannot lock vertex buffer (%s)", d3d_error_name(D3DERR_INVALIDCALL));
    if (position == 0 || position + count > kDynamicVertices) {
        position = 0;
        result = buffer->Lock(0, count * stride, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    } else {
        // No-overwrite promises the driver that vertices already handed to it stay untouched,
        // which holds because position only moves forward between discards.
        result = buffer->Lock(position * stride, count * stride, &data, D3DLOCK_NOOVERWRITE);
    }
    if (result != D3D_OK) error.fatal("Cannot lock vertex buffer (%s)", d3d_error_name(result));
    u32 first = position;
    position += count;
    last_buffer = buffer;
    last_kind = kind;
    last_first_vertex = first;
    last_stride = stride;
    last_vertex_count = count;

    std::memcpy(data, source, size_t(count) * stride);
    buffer->Unlock();
    // The stream is bound at offset 0, so the draw calls must add last_first_vertex themselves.
    device->SetStreamSource(0, buffer, 0, stride);
    device->SetIndices(index_buffer);
    set_vertex_kind(static_cast<u8>(kind));
    return first;
}

u32 Sys3d::append_vertices_of_kind(i32 kind, const void* source, u32 count) {
    return append_vertices(kind, source, count);
}

// Works like append_vertices, with base added to every index: 2 with base 100 is stored as 102.
// Sums are cut to 16 bits.
u32 Sys3d::append_indices(const u16* source, u32 count, u16 base) {
    void* data = nullptr;
    HRESULT result;
    if (count > kDynamicIndices) error.fatal("Cannot lock index buffer (%s)", d3d_error_name(D3DERR_INVALIDCALL));
    if (index_position == 0 || index_position + count > kDynamicIndices) {
        index_position = 0;
        result = index_buffer->Lock(0, count * 2, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    } else {
        result = index_buffer->Lock(index_position * 2, count * 2, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    }
    if (result != D3D_OK) error.fatal("Cannot lock index buffer (%s)", d3d_error_name(result));
    u32 first = index_position;
    last_first_index = first;
    last_index_count = count;
    index_position += count;

    u16* out = static_cast<u16*>(data);
    if (base == 0) {
        std::memcpy(out, source, size_t(count) * 2);
    } else {
        for (u32 i = 0; i < count; ++i) out[i] = static_cast<u16>(source[i] + base);
    }
    index_buffer->Unlock();
    device->SetIndices(index_buffer);
    return first;
}

// start counts from the beginning of the block appended last. The triangle counter stats[0] takes
// in lists and strips but not fans.
void Sys3d::draw_primitive(i32 primitive_kind, u32 start, u32 count) {
    run_before_draw();
    device->DrawPrimitive(primitive_type(primitive_kind), last_first_vertex + start, count);
    D3DPRIMITIVETYPE type = primitive_type(primitive_kind);
    if (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP) stats[0] += count;
}

void Sys3d::draw_indexed(i32 primitive_kind, u32 start, u32 count) {
    run_before_draw();
    D3DPRIMITIVETYPE type = primitive_type(primitive_kind);
    // Indices are relative to the last vertex block, because Direct3D adds last_first_vertex to
    // each: index 2 with a block at 300 reads vertex 302.
    device->DrawIndexedPrimitive(type, static_cast<INT>(last_first_vertex), 0, last_vertex_count,
                                 last_first_index + start, count);
    if (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP) stats[0] += count;
}

// ---------------------------------------------------------------------------
// Frame statistics and the command log

void Sys3d::init_frame_stats() {
    std::memset(stats, 0, sizeof stats);
    std::memset(last_stats, 0, sizeof last_stats);
    std::memset(stat_sums, 0, sizeof stat_sums);
    std::memset(stat_averages, 0, sizeof stat_averages);
    stat_frames = 0;
    for (DynArray& log : command_logs) {
        // A log that already has its record size is emptied instead of initialised again, so this
        // may be called repeatedly.
        if (log.elem_size == kLogRecordSize)
            log.clear(false);
        else
            log.init(kLogRecordSize, kLogGrowStep, 0);
    }
    writing_log = 0;
}

void Sys3d::free_frame_stats() {
    for (DynArray& log : command_logs) log.release();
}

void Sys3d::begin_frame_stats() {
    std::memset(stats, 0, sizeof stats);
    command_logs[writing_log].clear(false);
}

// Closes the frame: keeps its counters, updates the averages about every three seconds and swaps
// the logs.
void Sys3d::end_frame_stats() {
    const u32 now_ms = sys.last_tick_time;
    std::memcpy(last_stats, stats, sizeof stats);
    for (i32 i = 0; i < kStatCounters; ++i) stat_sums[i] += stats[i];
    ++stat_frames;
    // The unsigned difference stays right when the millisecond clock wraps. stat_frames is at
    // least 1 here, so the division is defined; a sum of 900 over 90 frames gives 10.
    if (now_ms - stat_period_start >= kStatPeriodMs) {
        for (i32 i = 0; i < kStatCounters; ++i) {
            stat_averages[i] = stat_sums[i] / stat_frames;
            stat_sums[i] = 0;
        }
        stat_frames = 0;
        stat_period_start = now_ms;
    }
    // The older log is emptied and becomes the one to write, while the frame just ended stays
    // readable at writing_log ^ 1 until the next call.
    command_logs[writing_log ^ 1].clear(false);
    writing_log ^= 1;
}

void Sys3d::log_texture(const char* name) {
    u8 record[kLogRecordSize] = {};
    i32 kind = kLogTexture;
    std::memcpy(record, &kind, 4);
    const char* text = !name ? "NULL" : name[0] == 0 ? "(unnamed)" : name;
    std::strncpy(reinterpret_cast<char*>(record + 4), text, 32);
    // strncpy adds no terminator to a name of 32 characters or more, so one is set here.
    record[36] = 0;
    command_logs[writing_log].append(record);
}

void Sys3d::log_draw(u32 primitive_count) {
    u8 record[kLogRecordSize] = {};
    i32 kind = kLogDraw;
    std::memcpy(record, &kind, 4);
    std::memcpy(record + 4, &primitive_count, 4);
    command_logs[writing_log].append(record);
}

// Writes the last finished frame, not the one being recorded. Returns false if the file cannot be
// created; an empty log gives an empty file.
bool Sys3d::write_command_log(const char* path) {
    const DynArray& log = command_logs[writing_log ^ 1];
    File file;
    if (!file.create(path, false, false)) return false;
    char line[96];
    // Log entries are numbered from 1.
    for (i32 n = 1; n <= log.count; ++n) {
        const u8* record = static_cast<const u8*>(log.get(n));
        i32 kind;
        std::memcpy(&kind, record, 4);
        if (kind == kLogTexture) {
            i32 length =
                std::snprintf(line, sizeof line, "SetTexture :%s\r\n", reinterpret_cast<const char*>(record + 4));
            file.write(line, length);
        } else if (kind == kLogDraw) {
            u32 count;
            std::memcpy(&count, record + 4, 4);
            i32 length = std::snprintf(line, sizeof line, "DrawPrimitive :%u\r\n\r\n", count);
            file.write(line, length);
        }
    }
    file.close();
    return true;
}
