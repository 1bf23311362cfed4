// What every screen transition shares: the wait-state protocol, the test whether animation is allowed,
// the paced loop of whole frames, the overlays drawn over a transition frame, the alpha ramp of fading
// characters, the sound hooks and the trace event.  Each transition (Transitions.h) is one small unit
// with one entry point that builds a TransitionRun and runs its frames through it.
//
// Protocol.  A run sets g_WaitState to 11 while it runs — or to 12 at once when the main window is not
// active, so that it skips to its final state — and back to 0 when it finishes.  Input ends a running
// transition by setting 12 (a click during an interruptible wait, a deactivation); a wait of kind 1 or 2
// cut short by a click ends it too.  After the loop the transition always applies its final state and
// draws it once, so the layers are consistent whether it ran out or was cut short.
//
// Every wait pumps the window's messages, and a message handler may end the program (the renderer is
// then gone): Wait() and Loop() report that, and a transition must stop touching the renderer at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gfx/LayerRecord.h"

namespace tsumugi {

class Renderer;

// The sound side of transitions: called with (step, steps) before each animated frame, and once when
// the transition ends, so that music and voice effects handed to a transition fade with it.  Set by the
// sound subsystem; empty hooks do nothing.
struct TransitionSoundHooks {
    std::function<void()> begin;
    std::function<void(int step, int steps)> step;
    std::function<void()> end;
    // Asked whether the voice keeps playing when an animation is ended by a click; stops it otherwise.
    std::function<void()> stopVoiceUnlessKept;
};
extern TransitionSoundHooks g_TransitionSoundHooks;

// The 16 colours of fading characters: alpha 0x00, 0x11, ..., 0xFF over white.
uint32_t AlphaRampColour(int index);

// A transition may animate: OVERLAP is not 0, g_WaitState is not 12 and fast-forward does not hold.
bool AnimationAllowed();

// The renderer while the program runs; nullptr once a message handler has ended it.
Renderer* LiveRenderer();

class TransitionRun {
  public:
    // Starts a transition of `kind` (for the trace) with its planned steps and step time: g_WaitState
    // 11, or 12 when the main window is inactive.
    TransitionRun(const char* kind, int steps, int32_t stepMs, int waitKind);
    ~TransitionRun();
    TransitionRun(const TransitionRun&) = delete;
    TransitionRun& operator=(const TransitionRun&) = delete;

    // The common loop: for k = 0 .. steps − 1, while animation is allowed: sound step, arm the step
    // time, draw frame k (BeginFrame, `draw`, the overlays, EndFrame), wait with the wait kind; a wait
    // cut short or g_WaitState 12 ends it.  False when the renderer is gone.
    bool Loop(const std::function<void(Renderer&, int k)>& draw);

    // One waited step outside Loop: arms `ms` and waits with the wait kind.  False when the wait was
    // cut short, g_WaitState became 12 or the renderer is gone (then Gone() is true).
    bool Wait(int32_t ms);
    // Draws one frame: BeginFrame, `draw`, the overlays, EndFrame.  Nothing without a renderer.
    void Frame(const std::function<void(Renderer&)>& draw);
    // Notes a step that ran (for the trace) and runs the sound step hook.
    void Stepped(int k);

    bool CutShort() const { return m_cutShort; }
    bool Gone() const { return LiveRenderer() == nullptr; }
    int Steps() const { return m_steps; }
    int32_t StepMs() const { return m_stepMs; }
    int WaitKind() const { return m_waitKind; }
    // Marks the run as cut short (a transition that tests the interruption itself).
    void SetCutShort() { m_cutShort = true; }

    // Ends the run: the sound end hook, g_WaitState 0, the trace event "transition" with the kind, the
    // planned steps and step time, the steps run, the start time and whether it was cut short.  Run by
    // the destructor when not called.  Returns 1 when cut short, else 0.
    int Finish();

  private:
    std::string m_kind;
    int m_steps;
    int32_t m_stepMs;
    int m_waitKind;
    uint32_t m_start;
    int m_ran = 0;
    bool m_cutShort = false;
    bool m_finished = false;
};

// The overlays of a transition frame: when the picture instruction keeps the message window open, the
// message window (with its button bar) and the status object.
void DrawTransitionOverlays(Renderer& r);

// Draws the background layer and the characters of the given half opaque (final frames).
void DrawHalfOpaque(Renderer& r, bool incoming);

}  // namespace tsumugi
