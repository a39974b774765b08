#pragma once
// The FFmpeg functions the movie reader and writer call. The libraries are
// not linked: the game plays a movie only when its movie switch is on, and
// loading them with their dependencies cost every process start (the game's
// and each test's) tens of milliseconds. They are opened by their versioned
// names on first use, once per process, and every function is looked up
// into one table whose pointers carry the types of the headers' own
// declarations, so a signature that changes fails to compile here.
// Only the media sources include this header.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// X(library, major version) for each library, in the order they are opened
// (each after the ones it depends on).
#define VANTRELLO_FFMPEG_LIBRARIES(X)          \
    X(avutil, LIBAVUTIL_VERSION_MAJOR)         \
    X(swresample, LIBSWRESAMPLE_VERSION_MAJOR) \
    X(swscale, LIBSWSCALE_VERSION_MAJOR)       \
    X(avcodec, LIBAVCODEC_VERSION_MAJOR)       \
    X(avformat, LIBAVFORMAT_VERSION_MAJOR)

// X(library, function) for every function called through the table.
#define VANTRELLO_FFMPEG_FUNCTIONS(X)           \
    X(avutil, av_audio_fifo_alloc)              \
    X(avutil, av_audio_fifo_free)               \
    X(avutil, av_audio_fifo_read)               \
    X(avutil, av_audio_fifo_realloc)            \
    X(avutil, av_audio_fifo_size)               \
    X(avutil, av_audio_fifo_write)              \
    X(avutil, av_channel_layout_compare)        \
    X(avutil, av_channel_layout_copy)           \
    X(avutil, av_channel_layout_default)        \
    X(avutil, av_channel_layout_uninit)         \
    X(avutil, av_frame_alloc)                   \
    X(avutil, av_frame_free)                    \
    X(avutil, av_frame_get_buffer)              \
    X(avutil, av_frame_make_writable)           \
    X(avutil, av_frame_unref)                   \
    X(avutil, av_log_set_level)                 \
    X(avutil, av_reduce)                        \
    X(avutil, av_rescale_q)                     \
    X(avutil, av_sample_fmt_is_planar)          \
    X(avutil, av_samples_get_buffer_size)       \
    X(avutil, av_samples_set_silence)           \
    X(swresample, swr_alloc_set_opts2)          \
    X(swresample, swr_convert)                  \
    X(swresample, swr_free)                     \
    X(swresample, swr_get_out_samples)          \
    X(swresample, swr_init)                     \
    X(swscale, sws_freeContext)                 \
    X(swscale, sws_getCachedContext)            \
    X(swscale, sws_getContext)                  \
    X(swscale, sws_scale)                       \
    X(avcodec, av_packet_alloc)                 \
    X(avcodec, av_packet_free)                  \
    X(avcodec, av_packet_rescale_ts)            \
    X(avcodec, av_packet_unref)                 \
    X(avcodec, avcodec_alloc_context3)          \
    X(avcodec, avcodec_find_decoder)            \
    X(avcodec, avcodec_find_encoder)            \
    X(avcodec, avcodec_flush_buffers)           \
    X(avcodec, avcodec_free_context)            \
    X(avcodec, avcodec_open2)                   \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_parameters_to_context)   \
    X(avcodec, avcodec_receive_frame)           \
    X(avcodec, avcodec_receive_packet)          \
    X(avcodec, avcodec_send_frame)              \
    X(avcodec, avcodec_send_packet)             \
    X(avformat, av_interleaved_write_frame)     \
    X(avformat, av_read_frame)                  \
    X(avformat, av_seek_frame)                  \
    X(avformat, av_write_trailer)               \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_close_input)           \
    X(avformat, avformat_find_stream_info)      \
    X(avformat, avformat_free_context)          \
    X(avformat, avformat_new_stream)            \
    X(avformat, avformat_open_input)            \
    X(avformat, avformat_write_header)          \
    X(avformat, avio_closep)                    \
    X(avformat, avio_open)

namespace plat {

struct FfmpegApi {
#define VANTRELLO_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    VANTRELLO_FFMPEG_FUNCTIONS(VANTRELLO_FFMPEG_POINTER)
#undef VANTRELLO_FFMPEG_POINTER
};

// The table, loaded on the first call and kept; null when a library or a
// function is missing (said once on stderr, naming it). Thread-safe.
const FfmpegApi* ffmpeg_api();

}  // namespace plat
