/*
 * Silences FFmpeg's own logging by setting its global level to AV_LOG_QUIET.
 */
#include "ffmpeg_common.h"

extern "C" {
#include <libavutil/log.h>
}

namespace plat {

void media_log_quiet() { av_log_set_level(AV_LOG_QUIET); }

}  // namespace plat
