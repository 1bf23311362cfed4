/*
 * Runs the ending roll in its own loop and returns when the roll is over. Run fills the three
 * credit panels with the first 31 lines and, when the first picture exists, loads it hidden,
 * starts the music and enters Loop. Each turn of Loop polls the left button, plays a due voice
 * cue, steps the picture states and the scroll, draws a frame when either changed, and copies its
 * counters into g_Roll for the state dump. End clears the layers and panels and resets g_WaitState
 * and g_Roll, however the roll stopped.
 */
#include "movie/EndingRoll.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "core/MessageMode.h"
#include "core/Settings.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "movie/CreditPanel.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "save/GlobalFlags.h"
#include "sound/MusicChannel.h"
#include "sound/VoiceEntry.h"
#include "text/FastForward.h"
#include "text/FontState.h"

namespace tsumugi {
namespace {

constexpr int kPanelCount = 3;
constexpr int kPanelStep = 300;
constexpr int kTicksPerLine = 20;
constexpr int kFadeSteps = 16;
// The longest the loop sleeps before it looks at the clock and the queue again.
constexpr uint32_t kLongestRollWaitMs = 50;

// A picture goes FadingIn, then FadingOut (which also covers the hold until its end second), then
// Reading, Unpacking and Loading at one fade step each, and back to FadingIn for the next picture;
// it reaches Over once the list or pictureCount runs out.
enum PictureState : int { FadingIn = 0, FadingOut = 1, Reading = 2, Unpacking = 3, Loading = 4, Over = 5 };

// What a running roll shows, for the state dump.
struct RollView {
    bool running = false;
    int ticks = 0;  // n: ticks since the top panel last moved to the bottom
    int line = 0;   // m: the last line written
    int top = 0;    // l: the top panel
    std::array<int, kPanelCount> panelY{};
    int picture = 0;  // k
    int pictureState = Over;
    int fade = 0;  // j
    uint32_t colour = 0;
};
RollView g_Roll;

const char* PictureStateName(int state) {
    switch (state) {
        case FadingIn:
            return "fadein";
        case FadingOut:
            return "fadeout";
        case Reading:
            return "reading";
        case Unpacking:
            return "unpacking";
        case Loading:
            return "loading";
        default:
            return "over";
    }
}

void WriteRollState(nlohmann::ordered_json& out) {
    nlohmann::ordered_json& j = out["roll"];
    j["running"] = g_Roll.running;
    j["endingSeen"] = IsGlobalFlagSet(kGlobalFlagEndingSeen);
    if (!g_Roll.running) return;
    j["ticks"] = g_Roll.ticks;
    j["line"] = g_Roll.line;
    j["top"] = g_Roll.top;
    j["panelY"] = g_Roll.panelY;
    j["picture"] = g_Roll.picture;
    j["pictureState"] = PictureStateName(g_Roll.pictureState);
    j["fade"] = g_Roll.fade;
    j["colour"] = g_Roll.colour;
}

// Releases the left button: every pointer message is taken out of the queue; true when one of them was
// the left button's release.
bool PollLeftRelease() {
    auto& sys = platform::Sys();
    PumpMessages();
    bool released = false;
    platform::Message m;
    // The whole pointer range is drained even after a release is found, and messages are pumped
    // between takes.
    while (sys.TakeInRange(m, platform::msg::MouseMove, platform::msg::XButtonDblClk)) {
        released = released || m.message == platform::msg::LButtonUp;
        PumpMessages();
    }
    return released;
}

// The base name the picture store looks up: the entry's name without the ".IAF" it was given.
std::string PictureName(const EndingRollPicture& p) {
    // The name is cut at the first NUL, and a last four characters equal to ".IAF" in any letter
    // case are dropped: "op01.iaf" gives "op01". A name shorter than four characters is kept
    // whole.
    std::string name = p.name.substr(0, p.name.find('\0'));
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (tail == ".IAF") name.resize(name.size() - 4);
    }
    return name;
}

// Whether the picture can be found (substitutes do not count): the roll ends on a missing one.
bool PictureExists(Renderer& r, const std::string& name) {
    const PictureLoad load = r.LoadPicture(name);
    // A picture that loads only as a substitute counts as missing.
    return !load.IsEmpty() && load.origin != PictureOrigin::Substitute;
}

// Loads the picture into layer 4 at the background rectangle, hidden (colour 0).
void LoadHidden(Renderer& r, const std::string& name) {
    LayerSlot& slot = r.BackgroundLayer(4);
    slot.Clear();
    const PictureLoad load = r.LoadPicture(name);
    if (!load.IsEmpty()) slot.SetNameAndLoad(name, r.Pictures().DecodedPicture());
    slot.SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
    // Colour 0 also keeps Frame from drawing layer 4 until a fade gives it a colour.
    slot.SetColour(0);
}

void TracePicture(int index, const char* what) {
    platform::trace::Emit("roll", {{"what", "picture"}, {"index", index}, {"step", what}});
}

class Roll {
  public:
    Roll(const EndingRollPlan& plan, Renderer& r) : m_plan(plan), m_r(r) {}

    void Run() {
        auto& sys = platform::Sys();
        const int width = m_r.ScreenWidth();
        for (CreditPanel& p : m_panels)
            p.Create(width);
        for (int i = 0; i <= 30 && i < LineCount(); ++i)
            m_panels[static_cast<size_t>(i / kCreditRows)].SetRow(i % kCreditRows,
                                                                  m_plan.lines[static_cast<size_t>(i)]);
        PlacePanels();
        // Loop runs while g_WaitState is not 2; End sets it back to 0.
        g_WaitState = 1;
        g_Roll = RollView{};
        g_Roll.running = true;
        m_t0 = sys.TimeMs();
        const char* ending = "done";
        m_r.BackgroundLayer(0).SetColour(0xFFFFFFFFu);
        // Without an existing first picture the roll ends at once, with no music and no frame
        // drawn.
        if (m_plan.pictures.empty() || !PictureExists(m_r, PictureName(m_plan.pictures[0]))) {
            ending = "picture missing";
        } else {
            LoadHidden(m_r, PictureName(m_plan.pictures[0]));
            if (FastForwardHolds()) EndFastForward();
            PlayMusic(m_plan.musicTrack, m_plan.musicLoops, 0);
            ending = Loop(sys);
        }
        End(ending);
    }

  private:
    int LineCount() const { return static_cast<int>(m_plan.lines.size()); }
    int64_t Deadline(int32_t seconds) const { return static_cast<int64_t>(seconds) * 1000; }

    const char* Loop(platform::Platform& sys) {
        // The roll's times count from here, once its first picture is loaded and its music started.
        m_t0 = sys.TimeMs();
        // Picture and cue deadlines are milliseconds from m_t0. The first picture starts fading in
        // once its start second has passed.
        m_pictureDeadline = Deadline(m_plan.pictures[0].startSecond);
        m_nextTick = m_plan.tickMs;
        platform::trace::Emit("roll", {{"what", "start"},
                                       {"tick", m_plan.tickMs},
                                       {"pictures", m_plan.pictureCount},
                                       {"cues", static_cast<int>(m_plan.cues.size())}});
        Frame();
        while (g_WaitState != 2) {
            if (PollLeftRelease()) return "cut short";
            if (!g_RunMessageLoop || LiveRenderer() == nullptr) return "cut short";
            const int64_t now = static_cast<int64_t>(sys.TimeMs() - m_t0);
            Cue(now);
            bool due = Pictures(now);
            if (m_missing) return "picture missing";
            if (m_nextTick <= now) {
                // The next tick moves on by a fixed step rather than from now. After a stall the
                // wait is therefore 0, and one tick runs per turn until the roll has caught up. A
                // tickMs under 1 counts as 1.
                m_nextTick += std::max(1, m_plan.tickMs);
                if (!Scroll()) return "done";
                due = true;
            }
            if (due) Frame();
            Publish();
            // The sleep ends at the earliest of the next tick, the picture deadline (while
            // pictures remain) and the next cue, and lasts at most 50 ms. For example, a tick due
            // in 12 ms and a picture due in 400 ms give a wait of 12 ms.
            int64_t next = m_nextTick;
            if (m_state != Over) next = std::min(next, m_pictureDeadline);
            if (m_cue < static_cast<int>(m_plan.cues.size()))
                next = std::min<int64_t>(next, m_plan.cues[m_cue].timeMs);
            const int64_t wait =
                std::clamp<int64_t>(next - static_cast<int64_t>(sys.TimeMs() - m_t0), 0, kLongestRollWaitMs);
            if (wait > 0) sys.WaitForMessage(static_cast<uint32_t>(wait));
        }
        return "cut short";
    }

    void Cue(int64_t now) {
        if (m_cue >= static_cast<int>(m_plan.cues.size())) return;
        const EndingRollCue& c = m_plan.cues[static_cast<size_t>(m_cue)];
        // One cue is handled per call, and only once its time has come; a negative time drops the
        // cue unplayed. Cues sharing a time therefore play on successive turns.
        if (c.timeMs < 0 || c.timeMs <= now) {
            // The archive must fit the 16 bits PlayVoice takes. A cue that fails these checks is
            // still consumed.
            if (c.timeMs >= 0 && c.archive >= 0 && c.offset >= 0 && c.archive <= 0xFFFF) {
                platform::trace::Emit(
                    "roll",
                    {{"what", "voice"}, {"cue", m_cue}, {"archive", c.archive}, {"offset", c.offset}});
                // Even cues play at the full voice volume, whatever the player chose.
                const int32_t kept = Option(OptionKey::VOLUMEVIC);
                if (m_cue % 2 == 0) SetOptionValue(OptionKey::VOLUMEVIC, 0);
                PlayVoice(static_cast<uint16_t>(c.archive), static_cast<uint32_t>(c.offset));
                if (m_cue % 2 == 0) SetOptionValue(OptionKey::VOLUMEVIC, kept);
            }
            ++m_cue;
        }
    }

    // One step of the slideshow when its deadline has come; true when a frame is due.
    bool Pictures(int64_t now) {
        if (m_state == Over || m_pictureDeadline > now) return false;
        // The next step comes fadeStepMs later unless a case below replaces the deadline. With 150
        // ms, a fade in reaches full colour at its 16th step, 2250 ms after its start second.
        m_pictureDeadline = now + m_plan.fadeStepMs;
        const EndingRollPicture& p = m_plan.pictures[static_cast<size_t>(m_k)];
        switch (m_state) {
            case FadingIn:
                if (++m_j == 1) TracePicture(m_k, "in");
                if (m_j == kFadeSteps) {
                    m_colour = 0xFFFFFFFFu;
                    m_state = FadingOut;
                    m_j = 0;
                    // The end second counts from m_t0 like the start, so if it has already passed,
                    // the fade out begins on the next turn.
                    m_pictureDeadline = Deadline(p.endSecond);
                    TracePicture(m_k, "shown");
                } else {
                    m_colour = AlphaRampColour(m_j);
                }
                return true;
            case FadingOut:
                if (++m_j == 1) TracePicture(m_k, "out");
                if (m_j == kFadeSteps) {
                    m_colour = 0;
                    m_state = Reading;
                    m_j = 0;
                    TracePicture(m_k, "hidden");
                } else {
                    m_colour = AlphaRampColour(15 - m_j);
                }
                return true;
            case Reading:
                // Bounded by both pictureCount and the list's size. After the last picture, the
                // text keeps scrolling on its own.
                if (++m_k >= m_plan.pictureCount || m_k >= static_cast<int>(m_plan.pictures.size())) {
                    m_state = Over;
                } else if (!PictureExists(m_r, PictureName(m_plan.pictures[static_cast<size_t>(m_k)]))) {
                    m_missing = true;
                } else {
                    m_state = Unpacking;
                }
                return false;
            case Unpacking:
                m_state = Loading;
                return false;
            case Loading:
                LoadHidden(m_r, PictureName(p));
                // p is already the next picture, because m_k moved on in Reading. If its start
                // second has passed, the fade in begins on the next turn.
                m_pictureDeadline = Deadline(p.startSecond);
                m_state = FadingIn;
                return false;
            default:
                return false;
        }
    }

    // One scroll tick; false when the last line has gone by.
    bool Scroll() {
        if (++m_n % kTicksPerLine == 0) {
            if (++m_m >= LineCount()) return false;
            const int r = m_m % kCreditRows;
            if (r == 0) {
                m_n = 0;
                m_l = (m_l + 1) % kPanelCount;
            }
            m_panels[static_cast<size_t>((m_l + 2) % kPanelCount)].SetRow(
                r, m_plan.lines[static_cast<size_t>(m_m)]);
        }
        PlacePanels();
        return true;
    }

    // Panel i sits (i - m_l) mod 3 places below the top panel, 300 pixels a place, lifted by m_n.
    // With m_l 1 and m_n 40, panel 1 is at -40, panel 2 at 260 and panel 0 at 560.
    void PlacePanels() {
        for (int i = 0; i < kPanelCount; ++i)
            m_panels[static_cast<size_t>(i)].SetPosition(
                0, ((i - m_l + kPanelCount) % kPanelCount) * kPanelStep - m_n);
    }

    void Frame() {
        if (m_r.BeginFrame() < 0) return;
        const FrameSurface& target = m_r.Target();
        m_r.BackgroundLayer(0).Draw(target, 0xFFFFFFFFu);
        // The picture is drawn during both fades and the hold between them, never during the read
        // and load steps or after the last picture.
        if ((m_state == FadingIn || m_state == FadingOut) && m_colour != 0)
            m_r.BackgroundLayer(4).Draw(target, m_colour);
        for (CreditPanel& p : m_panels)
            p.Draw(target);
        m_r.EndFrame();
    }

    void Publish() {
        g_Roll.ticks = m_n;
        g_Roll.line = m_m;
        g_Roll.top = m_l;
        for (int i = 0; i < kPanelCount; ++i)
            g_Roll.panelY[static_cast<size_t>(i)] = m_panels[static_cast<size_t>(i)].Y();
        g_Roll.picture = m_k;
        g_Roll.pictureState = m_state;
        g_Roll.fade = m_j;
        g_Roll.colour = m_colour;
    }

    void End(const char* ending) {
        // The roll can end because the renderer is gone, so its layers are cleared only while one
        // is live.
        if (LiveRenderer()) {
            m_r.BackgroundLayer(0).Clear();
            m_r.BackgroundLayer(4).Clear();
        }
        for (CreditPanel& p : m_panels)
            p.Release();
        g_WaitState = 0;
        g_Roll = RollView{};
        platform::trace::Emit(
            "roll",
            {{"what", "end"}, {"reason", ending}, {"line", m_m}, {"ms", platform::Sys().TimeMs() - m_t0}});
    }

    const EndingRollPlan& m_plan;
    Renderer& m_r;
    std::array<CreditPanel, kPanelCount> m_panels;
    uint32_t m_t0 = 0;
    int64_t m_pictureDeadline = 0;
    int64_t m_nextTick = 0;
    int m_state = FadingIn;
    int m_j = 0;
    int m_k = 0;
    int m_n = 0;
    int m_m = 30;
    int m_l = 0;
    int m_cue = 0;
    uint32_t m_colour = 0;
    bool m_missing = false;
};

}  // namespace

void PlayEndingRoll(const EndingRollPlan& plan) {
    SetOptionValue(OptionKey::FONTSHADOW, 1);
    Renderer* r = LiveRenderer();
    if (g_WindowActive == 0 || r == nullptr) return;
    SetFont(0, 18, 900, 0xFFFFFF, 0);
    Roll roll(plan, *r);
    roll.Run();
}

void RegisterEndingRollState() {
    platform::state::Register("roll", WriteRollState);
}

}  // namespace tsumugi
