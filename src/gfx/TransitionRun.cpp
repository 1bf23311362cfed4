/*
 * Carries out the mechanics every screen transition shares. A TransitionRun sets the global wait
 * state when built, paces frames through paired TimedWait calls in Loop or Wait, and on Finish
 * resets the wait state, runs the sound end hook and emits one trace event. In each step the first
 * wait arms the time and the second waits with the run's wait kind. A non-zero result from that
 * wait, or a wait state of 12, marks the run cut short. The renderer is checked again after every
 * wait, because a pumped message may have ended the program.
 */
#include "gfx/TransitionRun.h"

#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellState.h"
#include "core/ShellServices.h"
#include "gfx/Renderer.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "core/ScriptState.h"
#include "core/MessageMode.h"
#include "core/WaitState.h"

namespace tsumugi {

TransitionSoundHooks g_TransitionSoundHooks;

uint32_t AlphaRampColour(int index) {
    index = index < 0 ? 0 : (index > 15 ? 15 : index);
    // Each index step adds 0x11 of alpha over white: index 3 gives 0x33FFFFFF, and index 20 is
    // clamped to 15, giving 0xFFFFFFFF.
    return (static_cast<uint32_t>(index) * 0x11u) << 24 | 0xFFFFFFu;
}

bool AnimationAllowed() {
    return Option(OptionKey::OVERLAP) != 0 && g_WaitState != 12 && !FastForwardHolds();
}

Renderer* LiveRenderer() {
    return g_RunMessageLoop ? g_Renderer : nullptr;
}

TransitionRun::TransitionRun(const char* kind, int steps, int32_t stepMs, int waitKind)
    : m_kind(kind),
      m_steps(steps),
      m_stepMs(stepMs),
      m_waitKind(waitKind),
      m_start(platform::Sys().TimeMs()) {
    g_WaitState = g_WindowActive ? 11 : 12;
    if (g_TransitionSoundHooks.begin) g_TransitionSoundHooks.begin();
}

TransitionRun::~TransitionRun() {
    // A run left without calling Finish, for example through an early return, still restores
    // g_WaitState and emits its trace event.
    if (!m_finished) Finish();
}

bool TransitionRun::Wait(int32_t ms) {
    TimedWait(0, static_cast<uint32_t>(ms < 0 ? 0 : ms));
    const int cut = TimedWait(1, static_cast<uint32_t>(m_waitKind));
    if (Gone()) return false;
    if (cut != 0 || g_WaitState == 12) {
        m_cutShort = true;
        return false;
    }
    return true;
}

void TransitionRun::Frame(const std::function<void(Renderer&)>& draw) {
    Renderer* r = LiveRenderer();
    if (!r || r->BeginFrame() < 0) return;
    draw(*r);
    DrawTransitionOverlays(*r);
    r->EndFrame();
}

void TransitionRun::Stepped(int k) {
    ++m_ran;
    if (g_TransitionSoundHooks.step) g_TransitionSoundHooks.step(k, m_steps);
}

bool TransitionRun::Loop(const std::function<void(Renderer&, int k)>& draw) {
    for (int k = 0; k < m_steps; ++k) {
        // This is checked on every step, so fast-forward, or a wait state of 12 set during the
        // previous wait, stops the animation before step k is drawn.
        if (!AnimationAllowed()) break;
        Stepped(k);
        TimedWait(0, static_cast<uint32_t>(m_stepMs < 0 ? 0 : m_stepMs));
        Frame([&](Renderer& r) { draw(r, k); });
        const int cut = TimedWait(1, static_cast<uint32_t>(m_waitKind));
        if (Gone()) return false;
        if (cut != 0 || g_WaitState == 12) {
            m_cutShort = true;
            break;
        }
    }
    return !Gone();
}

int TransitionRun::Finish() {
    // Repeat calls return the same result without running the end hook or tracing a second time.
    if (m_finished) return m_cutShort ? 1 : 0;
    m_finished = true;
    if (g_TransitionSoundHooks.end) g_TransitionSoundHooks.end();
    g_WaitState = 0;
    platform::trace::Emit("transition", {{"kind", m_kind},
                                         {"steps", m_steps},
                                         {"stepMs", m_stepMs},
                                         {"ran", m_ran},
                                         {"start", m_start},
                                         {"cutShort", m_cutShort}});
    return m_cutShort ? 1 : 0;
}

void DrawTransitionOverlays(Renderer& r) {
    if (!g_KeepWindow) return;
    if (MessageWindowOverlay* window = r.MessageWindow()) window->Draw(-1, 0);
    if (g_StatusObject) g_StatusObject->Draw(-1, 0);
}

void DrawHalfOpaque(Renderer& r, bool incoming) {
    // The incoming half uses background slot 4 and the shown half uses slot 0; both are drawn
    // fully opaque.
    r.BackgroundLayer(incoming ? 4 : 0).Draw(r.Target(), 0xFFFFFFFFu);
    for (int layer : r.CharacterOrder(incoming))
        r.CharacterLayer(layer).Draw(r.Target(), 0xFFFFFFFFu);
}

}  // namespace tsumugi
