#include "movie/MoviePlayer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "movie/EndingRoll.h"
#include "movie/MovieDecoder.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/Mixer.h"
#include "sound/MusicChannel.h"
#include "sound/SoundDevice.h"

namespace tsumugi {

int32_t g_MovieSkipState = 0;

void RequestMovieSkip() {
    if (g_MovieSkipState == 2) g_MovieSkipState = 3;
}

void ResetMoviePlayer() {
    g_MovieSkipState = 0;
    RegisterEndingRollState();
}

namespace {

// The longest the loop sleeps between two looks at the clock and the queue.
constexpr uint32_t kLongestMovieWaitMs = 100;
// How far the sound may fall behind the clock before the clock times the picture alone.
constexpr int64_t kStalledSoundMs = 1000;

void MovieWarning(std::string_view name, const std::string& reason) {
    const std::string file = platform::SjisToUtf8(name);
    platform::trace::Emit("warning", {{"what", "movie"}, {"file", file}, {"reason", reason}});
    std::fprintf(stderr, "tsumugi: movie %s: %s\n", file.c_str(), reason.c_str());
}

// Shows one frame (or black without one) over the whole game area.
void Present(const MovieFrame* frame) {
    Renderer* r = LiveRenderer();
    if (!r || r->BeginFrame() < 0) return;
    const FrameSurface& target = r->Target();
    for (int y = 0; y < target.height; ++y) {
        uint32_t* row = target.Row(y);
        if (frame && y < frame->height && frame->width >= target.width) {
            std::copy_n(frame->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->width),
                        target.width, row);
        } else {
            std::fill_n(row, target.width, 0xFF000000u);
        }
    }
    r->EndFrame();
}

// The time the movie has played: the movie channel's output while its sound plays, else the clock.
class MovieClock {
  public:
    explicit MovieClock(Mixer* mixer) : m_mixer(mixer), m_start(platform::Sys().TimeMs()) {}
    int64_t Now() {
        const uint32_t wall = platform::Sys().TimeMs() - m_start;
        if (m_mixer && m_mixer->IsPlaying(kMovieChannel)) {
            const int64_t heard =
                static_cast<int64_t>(m_mixer->FramesPlayed(kMovieChannel) * 1000 / platform::kAudioRate);
            // An output that has stopped asking for sound does not hold the picture up.
            if (static_cast<int64_t>(wall) + m_offset - heard > kStalledSoundMs)
                return static_cast<int64_t>(wall) + m_offset;
            // The sound clock leads until the sound ends; after it the clock takes over from there on.
            m_offset = heard - static_cast<int64_t>(wall);
            return heard;
        }
        return std::max<int64_t>(0, static_cast<int64_t>(wall) + m_offset);
    }

    // Clock time since the start.
    uint32_t Wall() const { return platform::Sys().TimeMs() - m_start; }

  private:
    Mixer* m_mixer;
    uint32_t m_start;
    int64_t m_offset = 0;
};

}  // namespace

void PlayMovie(std::string_view name, int skipOperand) {
    auto& sys = platform::Sys();
    const std::optional<std::string> host = platform::fs::Resolve(name);
    if (!host || platform::fs::IsDirectory(name)) {
        MovieWarning(name, "no such file");
        return;
    }
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(*host, error);
    if (!decoder) {
        MovieWarning(name, error);
        return;
    }
    const MovieInfo& info = decoder->Info();
    platform::trace::Emit("movie", {{"what", "open"},
                                    {"file", platform::SjisToUtf8(name)},
                                    {"container", info.container},
                                    {"video", info.videoCodec},
                                    {"audio", info.audioCodec},
                                    {"width", info.width},
                                    {"height", info.height},
                                    {"skip", skipOperand}});

    Renderer* renderer = LiveRenderer();
    const int width = renderer ? renderer->ScreenWidth() : 0;
    const int height = renderer ? renderer->ScreenHeight() : 0;
    g_MovieSkipState = 1;
    Present(nullptr);

    Mixer* mixer = nullptr;
    if (decoder->HasSound() && OpenSoundDevice()) {
        std::unique_ptr<PcmSource> sound = OpenMovieSound(*host, error);
        if (sound && SoundMixer()) {
            mixer = SoundMixer();
            mixer->Play(kMovieChannel, std::move(sound), 1,
                        VolumeScale(Option(OptionKey::VOLUMEMUS), Option(OptionKey::VOLUMEALL)));
        } else if (!sound) {
            MovieWarning(name, error);
        }
    }

    const uint32_t started = sys.TimeMs();
    const int64_t skipAfter = skipOperand <= 0 ? -1 : (skipOperand >= 255 ? 0 : skipOperand * 100LL);
    MovieClock clock(mixer);
    MovieFrame shown, next;
    bool haveShown = false;
    bool haveNext = width > 0 && decoder->NextFrame(width, height, next);
    int framesShown = 0;
    bool cutShort = false;
    while (true) {
        const int64_t now = clock.Now();
        bool due = false;
        while (haveNext && next.ptsMs <= now) {
            std::swap(shown, next);
            haveShown = due = true;
            haveNext = decoder->NextFrame(width, height, next);
        }
        if (due) {
            Present(&shown);
            ++framesShown;
        }
        const int64_t videoEnd = haveShown ? shown.ptsMs + decoder->FrameStepMs() : 0;
        // The sound is waited for up to a second past the movie's length, should the output stall.
        const int64_t soundLimit = std::max<int64_t>(info.durationMs, videoEnd) + kStalledSoundMs;
        const bool soundOn = mixer && mixer->IsPlaying(kMovieChannel) && clock.Wall() < soundLimit;
        if (!haveNext && !soundOn && now >= videoEnd) break;

        // Every pointer message is taken here, so that none reaches the game behind the movie.
        bool clicked = false;
        platform::Message m;
        while (sys.TakeInRange(m, platform::msg::MouseMove, platform::msg::XButtonDblClk))
            clicked = clicked || m.message != platform::msg::MouseMove;
        if (PumpMessages() == 0 || !g_RunMessageLoop) {
            cutShort = true;
            break;
        }
        if (skipAfter >= 0 && static_cast<int64_t>(sys.TimeMs() - started) >= skipAfter) {
            if (g_MovieSkipState == 1) g_MovieSkipState = 2;
            if (clicked || g_MovieSkipState == 3) {
                cutShort = true;
                break;
            }
        }
        const int64_t until = haveNext ? next.ptsMs : videoEnd;
        sys.WaitForMessage(
            static_cast<uint32_t>(std::clamp<int64_t>(until - clock.Now(), 1, kLongestMovieWaitMs)));
    }
    if (mixer) mixer->Stop(kMovieChannel);
    g_MovieSkipState = 0;
    platform::trace::Emit("movie", {{"what", "end"},
                                    {"file", platform::SjisToUtf8(name)},
                                    {"frames", framesShown},
                                    {"ms", sys.TimeMs() - started},
                                    {"cutShort", cutShort}});
}

}  // namespace tsumugi
