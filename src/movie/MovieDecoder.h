// A movie file opened with FFmpeg's libraries: what it holds (container, codecs, size, length), its
// video frames one after another converted to 32-bit pixels of a chosen size, and its sound as 44100 Hz
// stereo 16-bit frames.  Every file is untrusted: a size, a timestamp or a stream the engine cannot use
// is refused with a reason when opening, or ends the stream where decoding breaks, never more.
// FFmpeg lives in the movie decoder module ("tsumugi-movie.so"), loaded on the first open: a run that
// plays no movie never loads it, and a missing module refuses every movie with the reason.  Main thread
// for the video side; the sound side is a PcmSource of its own (OpenMovieSound) that the mixer may pull
// from its thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/PcmSource.h"

namespace tsumugi {

// The largest video side the engine decodes: far beyond any movie of a game, small enough that a
// damaged header cannot make it allocate without bound.
constexpr int kMaxMovieSide = 4096;

struct MovieInfo {
    std::string container;   // the demuxer's short name ("mpeg", "asf", ...)
    std::string videoCodec;  // empty without a video stream
    std::string audioCodec;  // empty without a sound stream
    int width = 0;
    int height = 0;
    int64_t durationMs = -1;  // -1 when the container does not say
};

// One converted video frame: width × height pixels 0xAARRGGBB (opaque), shown from ptsMs on.
struct MovieFrame {
    int64_t ptsMs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class MovieDecoder {
  public:
    // Opens `hostPath`; nullptr with the reason when it is no movie the engine can play (no file, no
    // container FFmpeg knows, neither a video nor a sound stream it can decode, a video size outside
    // 1..kMaxMovieSide), or when the decoder module cannot be loaded.
    static std::unique_ptr<MovieDecoder> Open(const std::string& hostPath, std::string& error);
    virtual ~MovieDecoder() = default;

    virtual const MovieInfo& Info() const = 0;
    bool HasVideo() const { return !Info().videoCodec.empty(); }
    bool HasSound() const { return !Info().audioCodec.empty(); }
    // How long one frame lasts by the stream's frame rate (40 ms when it gives none usable).
    virtual int64_t FrameStepMs() const = 0;

    // Decodes the next video frame, scaled to width × height; false at the end of the video (or where it
    // cannot be decoded any further).  Timestamps never go backwards: a frame without one, or with one
    // before its predecessor's, is shown right after the frame before it.
    virtual bool NextFrame(int width, int height, MovieFrame& out) = 0;

  protected:
    MovieDecoder() = default;
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;
};

// The sound of a movie file as a PcmSource of 44100 Hz stereo frames, decoded as it is pulled; nullptr
// with the reason when the file has no sound stream that can be decoded.
std::unique_ptr<PcmSource> OpenMovieSound(const std::string& hostPath, std::string& error);

// Loads the decoder module now (the first open does it otherwise); false with the reason when it cannot
// be loaded.  Loaded once per process and never unloaded: decoders it made may outlive any caller.
bool LoadMovieModule(std::string& error);

}  // namespace tsumugi
