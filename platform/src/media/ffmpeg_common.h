#pragma once
// What the movie reader and writer share: FFmpeg's own messages are kept
// quiet, since the callers report failures in their own words.
namespace plat {
void media_log_quiet();
}
