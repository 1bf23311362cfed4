/*
 * Drives the engine from a list of script commands on a virtual millisecond clock. The message
 * calls Get, WaitForMessage and Sleep first run the script commands that are due. They then hand
 * out the queue front or the earliest due timer, and otherwise advance the clock through AdvanceTo
 * to the next timer or script wake time; AdvanceTo also mixes audio up to the new time. Script
 * commands become queued mouse, key, text and command messages stamped with m_scriptTime, and they
 * may move m_scriptTime forward to space out their own events. Once the script is used up and the
 * engine is idle, or nothing is scheduled, EndRun throws, and from then on the message calls
 * return at once.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/Keys.h"
#include "platform/PngWriter.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"

namespace tsumugi::platform::headless {
namespace {

// Polls that never let time pass would spin forever on a virtual clock; after this many in a row the
// clock is nudged by 1 ms so that deadlines the engine polls for can still arrive.
constexpr uint64_t kSpinLimit = 100000;

// Names a button set for the trace warning; a value outside the four cases falls back to "ok".
const char* ButtonsName(MessageBoxButtons b) {
    switch (b) {
        case MessageBoxButtons::Ok:
            return "ok";
        case MessageBoxButtons::OkCancel:
            return "okcancel";
        case MessageBoxButtons::YesNoCancel:
            return "yesnocancel";
        case MessageBoxButtons::YesNo:
            return "yesno";
    }
    return "ok";
}

// Gives the button ids in the order the box lists them; MessageBox falls back to the first one
// when there is no answer.
std::vector<int> ButtonIds(MessageBoxButtons b) {
    switch (b) {
        case MessageBoxButtons::Ok:
            return {MessageBoxOk};
        case MessageBoxButtons::OkCancel:
            return {MessageBoxOk, MessageBoxCancel};
        case MessageBoxButtons::YesNoCancel:
            return {MessageBoxYes, MessageBoxNo, MessageBoxCancel};
        case MessageBoxButtons::YesNo:
            return {MessageBoxYes, MessageBoxNo};
    }
    return {MessageBoxOk};
}

}  // namespace

// Eight modes, largest first, all at 32 bits per pixel and 60 Hz.
std::vector<DisplayMode> HeadlessConfig::DefaultDisplayModes() {
    return {{1920, 1080, 32, 60}, {1680, 1050, 32, 60}, {1600, 900, 32, 60}, {1280, 1024, 32, 60},
            {1280, 720, 32, 60},  {1024, 768, 32, 60},  {800, 600, 32, 60},  {640, 480, 32, 60}};
}

// If the dump cannot be opened, the reason is kept in m_audioDumpError and the run goes on without
// a dump; MixAudioTo skips writing because IsOpen is false.
HeadlessPlatform::HeadlessPlatform(HeadlessConfig config) : m_config(std::move(config)) {
    if (!m_config.audioDumpPath.empty()) m_audioDump.Open(m_config.audioDumpPath, m_audioDumpError);
}

// Only records the source; mixing happens as the virtual clock advances, in MixAudioTo.
bool HeadlessPlatform::OpenAudio(AudioSource* source, std::string& error) {
    if (!m_config.audioOutput) {
        error = "no audio device";
        return false;
    }
    m_audioSource = source;
    return true;
}

void HeadlessPlatform::MixAudioTo(uint64_t time) {
    // Converts milliseconds to a cumulative frame target at 44100 Hz: time 1 gives 44 (truncated),
    // time 2 gives 88, time 10 gives 441. Each 1 ms step therefore mixes 44 or 45 frames, and no
    // frames are lost over the run.
    const uint64_t target = time * kAudioRate / 1000;
    // Nothing is mixed when the clock has not passed the last mixed frame.
    if (target <= m_audioFrames) return;
    const size_t frames = static_cast<size_t>(target - m_audioFrames);
    // The buffer starts as silence, so with no active source the dump still receives silent frames
    // and stays in step with the clock.
    m_mixBuffer.assign(frames * kAudioChannels, 0);
    if (m_audioSource && m_audioSource->Active()) m_audioSource->Mix(m_mixBuffer.data(), frames);
    if (m_audioDump.IsOpen()) m_audioDump.Write(m_mixBuffer.data(), frames);
    m_audioFrames = target;
}

// Absolute paths pass through unchanged. Relative names go under dumpDir, so "a.png" with dumpDir
// "out" becomes "out/a.png", and an empty dumpDir leaves the name as it is.
std::string HeadlessPlatform::DumpPath(const std::string& file) const {
    if (!file.empty() && file[0] == '/') return file;
    return m_config.dumpDir.empty() ? file : m_config.dumpDir + "/" + file;
}

// Builds the key-state word that mouse messages carry from the held buttons (slot 0 left, 1 right,
// 2 middle) and from a held Shift or Control.
uintptr_t HeadlessPlatform::MouseKeys() const {
    uintptr_t keys = 0;
    if (m_buttons[0]) keys |= MouseKeyLeft;
    if (m_buttons[1]) keys |= MouseKeyRight;
    if (m_buttons[2]) keys |= MouseKeyMiddle;
    if (m_keysDown.count(vk::Shift)) keys |= MouseKeyShift;
    if (m_keysDown.count(vk::Control)) keys |= MouseKeyControl;
    return keys;
}

void HeadlessPlatform::Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam, uint64_t time) {
    // The message time is truncated to 32 bits, the same way TimeMs reports the clock.
    m_queue.push_back(Message{message, wParam, lParam, static_cast<uint32_t>(time)});
}

void HeadlessPlatform::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue(message, wParam, lParam, m_now);
}

// The Quit message goes through the queue like any other, so Get returns false only when it
// reaches that message.
void HeadlessPlatform::PostQuit(int exitCode) {
    m_quitPosted = true;
    Enqueue(msg::Quit, static_cast<uintptr_t>(exitCode), 0, m_now);
}

// True when the next command is a wait idle whose time has come; Get uses this to pass the wait
// when nothing else can happen.
bool HeadlessPlatform::AtWaitIdle() const {
    return m_next < m_config.script.size() && m_config.script[m_next].kind == CommandKind::WaitIdle &&
           m_scriptTime <= m_now;
}

// A due wait idle gives no wake time, since only engine idleness moves it on. A pending command
// gives m_scriptTime even when that time is already past. With the script used up, a final wait
// still in the future still counts, so the clock runs out to it.
std::optional<uint64_t> HeadlessPlatform::ScriptWakeTime() const {
    if (m_next < m_config.script.size()) {
        if (m_config.script[m_next].kind == CommandKind::WaitIdle && m_scriptTime <= m_now)
            return std::nullopt;
        return m_scriptTime;
    }
    if (m_scriptTime > m_now) return m_scriptTime;
    return std::nullopt;
}

void HeadlessPlatform::RunDueCommands(bool blocked) {
    // Loops so that all commands sharing one time run in a single call. A command that moves
    // m_scriptTime ahead (a wait, click or key) stops the loop until the clock catches up.
    while (!m_ended && m_next < m_config.script.size() && m_scriptTime <= m_now) {
        const ScriptCommand& cmd = m_config.script[m_next];
        if (cmd.kind == CommandKind::WaitIdle) {
            // Input sent by the commands before it must be taken and handled first: until the engine
            // has emptied the queue it has not yet reacted, however idle it looked a moment ago.
            if (!blocked || !m_queue.empty() || !EngineIsIdle()) return;
            // The wait ends at the present moment, so the commands after it are timed from when
            // the engine went idle, not from when the wait began.
            m_scriptTime = m_now;
            ++m_next;
            continue;
        }
        ++m_next;
        RunCommand(cmd);
    }
}

void HeadlessPlatform::RunCommand(const ScriptCommand& cmd) {
    // Events are stamped with the script's time, which may lie behind m_now when the engine was
    // busy past it.
    const uint64_t t = m_scriptTime;
    // Maps a button to its down, up and double-click messages and to its slot in m_buttons.
    auto mouseMessages = [](MouseButton b, uint32_t& down, uint32_t& up, uint32_t& dbl, int& index) {
        switch (b) {
            case MouseButton::Left:
                down = msg::LButtonDown, up = msg::LButtonUp, dbl = msg::LButtonDblClk, index = 0;
                break;
            case MouseButton::Right:
                down = msg::RButtonDown, up = msg::RButtonUp, dbl = msg::RButtonDblClk, index = 1;
                break;
            case MouseButton::Middle:
                down = msg::MButtonDown, up = msg::MButtonUp, dbl = msg::MButtonDblClk, index = 2;
                break;
        }
    };
    uint32_t down = 0, up = 0, dbl = 0;
    int index = 0;
    mouseMessages(cmd.button, down, up, dbl, index);
    const intptr_t point = MakePointParam(cmd.x, cmd.y);
    // press and release update m_buttons before queueing. A down message's key-state word
    // therefore already includes its own button, and an up message's word no longer does.
    auto press = [&](uint32_t message, uint64_t when) {
        m_buttons[index] = true;
        Enqueue(message, MouseKeys(), point, when);
    };
    auto release = [&](uint64_t when) {
        m_buttons[index] = false;
        Enqueue(up, MouseKeys(), point, when);
    };
    // The flags start at 1. A held Alt adds the Alt flag, except on the Alt key itself, and a
    // release adds the was-down flag.
    auto keyFlags = [&](int key, bool isDown) {
        intptr_t flags = 1;
        if (m_keysDown.count(vk::Menu) && key != vk::Menu) flags |= KeyFlagAltDown;
        if (!isDown) flags |= KeyFlagWasDown;
        return flags;
    };
    auto keyMessage = [&](int key, bool isDown, uint64_t when) {
        // With Alt held, or for the Alt key itself, keys go out as system key messages, so a chord
        // with Alt reaches the engine as system keys.
        const bool alt = m_keysDown.count(vk::Menu) != 0 || key == vk::Menu;
        const uint32_t message =
            isDown ? (alt ? msg::SysKeyDown : msg::KeyDown) : (alt ? msg::SysKeyUp : msg::KeyUp);
        const intptr_t flags = keyFlags(key, isDown);
        // The message kind and flags are worked out from the held keys before this key's own
        // change is applied to m_keysDown.
        if (isDown)
            m_keysDown.insert(key);
        else
            m_keysDown.erase(key);
        Enqueue(message, static_cast<uintptr_t>(key), flags, when);
        // While text input runs, the editing keys type their control characters too.
        if (isDown && !alt && m_textInput &&
            (key == vk::Back || key == vk::Tab || key == vk::Return || key == vk::Escape))
            Enqueue(msg::Char, static_cast<uintptr_t>(key), 1, when);
    };
    // Text and composition reach only a field that takes text, as from an input method.
    auto textInputOff = [&]() {
        // Returns true to skip the command, after a warning that names the script line.
        if (m_textInput) return false;
        trace::Emit("warning", {{"what", "no text field takes text now"}, {"line", cmd.line}});
        return true;
    };
    switch (cmd.kind) {
        case CommandKind::WaitMs:
            // A wait moves only the script's own clock; the commands after it run once m_now
            // reaches t plus the number.
            m_scriptTime = t + static_cast<uint64_t>(cmd.number);
            break;
        case CommandKind::WaitIdle:
            // Never reached from RunDueCommands, which handles a wait idle itself without calling
            // RunCommand.
            break;
        case CommandKind::Move:
            m_cursorX = cmd.x, m_cursorY = cmd.y;
            // The move carries the buttons currently held, so a move between a press and a release
            // reads as a drag.
            Enqueue(msg::MouseMove, MouseKeys(), point, t);
            break;
        case CommandKind::Click:
            // Down at t and up at t+1, with the script clock moved to t+1 so that the next command
            // cannot land between them.
            m_cursorX = cmd.x, m_cursorY = cmd.y;
            press(down, t);
            release(t + 1);
            m_scriptTime = t + 1;
            break;
        case CommandKind::DoubleClick:
            m_cursorX = cmd.x, m_cursorY = cmd.y;
            // The second press uses the double-click message, and the four events span t to t+3.
            press(down, t);
            release(t + 1);
            press(dbl, t + 2);
            release(t + 3);
            m_scriptTime = t + 3;
            break;
        case CommandKind::Press:
            m_cursorX = cmd.x, m_cursorY = cmd.y;
            press(down, t);
            break;
        case CommandKind::Release:
            m_cursorX = cmd.x, m_cursorY = cmd.y;
            release(t);
            break;
        case CommandKind::Wheel:
            // The wheel goes to the last known cursor position; number counts notches of
            // WheelDelta each, so 2 gives 2 * WheelDelta and a negative number gives a negative
            // delta.
            Enqueue(msg::MouseWheel, MakeWheelParam(static_cast<int>(cmd.number) * WheelDelta, MouseKeys()),
                    MakePointParam(m_cursorX, m_cursorY), t);
            break;
        case CommandKind::Key:
            // Keys go down in order and come up in reverse order, so Control then C presses
            // Control first and releases it last, as a chord.
            for (int key : cmd.keys)
                keyMessage(key, true, t);
            for (auto it = cmd.keys.rbegin(); it != cmd.keys.rend(); ++it)
                keyMessage(*it, false, t + 1);
            m_scriptTime = t + 1;
            break;
        case CommandKind::KeyDown:
            // Leaves the keys in m_keysDown, so later mouse messages and IsKeyDown see them as
            // held until a KeyUp.
            for (int key : cmd.keys)
                keyMessage(key, true, t);
            break;
        case CommandKind::KeyUp:
            for (auto it = cmd.keys.rbegin(); it != cmd.keys.rend(); ++it)
                keyMessage(*it, false, t);
            break;
        case CommandKind::Menu:
            // The number is passed through as the command id.
            Enqueue(msg::Command, static_cast<uintptr_t>(cmd.number), 0, t);
            break;
        case CommandKind::Choose: {
            int x = 0, y = 0;
            // On success, x and y hold the point to click.
            if (!ItemCentre(static_cast<int>(cmd.number), x, y)) {
                // Nothing to click: the script goes on, and the trace says why nothing happened.
                trace::Emit("warning", {{"what",
                                         "choose: no such item on an open choice panel, title menu, "
                                         "four-button panel or battle panel"},
                                        {"item", cmd.number},
                                        {"line", cmd.line}});
                break;
            }
            const intptr_t at = MakePointParam(x, y);
            m_cursorX = x, m_cursorY = y;
            Enqueue(msg::MouseMove, MouseKeys(), at, t);
            // The left button is set only around the down message, so that message's key-state
            // word shows the button and the up message's word does not.
            m_buttons[0] = true;
            Enqueue(msg::LButtonDown, MouseKeys(), at, t);
            m_buttons[0] = false;
            Enqueue(msg::LButtonUp, MouseKeys(), at, t + 1);
            m_scriptTime = t + 1;
            break;
        }
        case CommandKind::Answer:
            // Answers are only queued here; a message box or a drawn dialog takes them in order
            // through TakeAnswer.
            m_answers.push_back(static_cast<int>(cmd.number));
            break;
        case CommandKind::Focus:
            // A nonzero number activates the window, and zero deactivates it.
            Enqueue(msg::Activate, cmd.number ? ActivateActive : ActivateInactive, 0, t);
            break;
        case CommandKind::Frame: {
            const std::string path = DumpPath(cmd.file);
            // Writes the last presented frame, or a black game area if no frame has been presented
            // yet.
            const bool ok = WriteFrame(path);
            trace::Emit("dump", {{"kind", "frame"}, {"file", cmd.file}, {"ok", ok}});
            if (!ok) {
                std::fprintf(stderr, "tsumugi: cannot write frame dump %s\n", path.c_str());
                ++m_failedDumps;
            }
            break;
        }
        case CommandKind::State: {
            const std::string path = DumpPath(cmd.file);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            if (out) {
                // The state is written as JSON indented by two spaces; with the replace handler,
                // invalid UTF-8 in strings is replaced instead of throwing.
                out << state::Collect().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
                out.close();
            }
            // If opening fails, out is also in a failed state, so this one check covers both
            // opening and writing; close flushes before the check.
            const bool ok = !out.fail();
            trace::Emit("dump", {{"kind", "state"}, {"file", cmd.file}, {"ok", ok}});
            if (!ok) {
                std::fprintf(stderr, "tsumugi: cannot write state dump %s\n", path.c_str());
                ++m_failedDumps;
            }
            break;
        }
        case CommandKind::Quit:
            // Sends the close system command to the engine; it does not end the run by itself.
            Enqueue(msg::SysCommand, SysCommandClose, 0, t);
            break;
        case CommandKind::Text: {
            if (textInputOff()) break;
            // Plain text first cancels any composition in progress and tells the engine so with a
            // composition message.
            if (!m_composition.textUtf8.empty()) {
                m_composition = TextComposition{};
                Enqueue(msg::ImeComposition, 0, 0, t);
            }
            // Each byte that Utf8ToSjis gives for the text goes out as its own character message,
            // so a character of several bytes yields several messages.
            for (const char c : Utf8ToSjis(cmd.text))
                Enqueue(msg::Char, static_cast<uint8_t>(c), 1, t);
            break;
        }
        case CommandKind::Compose: {
            if (textInputOff()) break;
            m_composition.textUtf8 = cmd.text;
            // The input method's cursor stands after the last character.
            m_composition.cursor =
                static_cast<int>(std::count_if(cmd.text.begin(), cmd.text.end(), [](char c) {
                    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is
                    // the number of characters: "aé" is 3 bytes but gives cursor 2.
                    return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
                }));
            Enqueue(msg::ImeComposition, 0, 0, t);
            break;
        }
    }
    // Every command resets the spin count, since it may have queued input.
    NoteActivity();
}

const HeadlessPlatform::TimerState* HeadlessPlatform::EarliestDueTimer() const {
    // The timer that has waited longest goes first, like one pending tick per timer.
    const TimerState* due = nullptr;
    for (const auto& timer : m_timers) {
        // The strict less-than keeps the earlier entry of m_timers on a tie, so timers with equal
        // due times go in the order they were first set.
        if (timer.due <= m_now && (!due || timer.due < due->due)) due = &timer;
    }
    return due;
}

bool HeadlessPlatform::TakeDueTimer(Message& out) {
    const TimerState* due = EarliestDueTimer();
    if (!due) return false;
    out = Message{msg::Timer, due->id, 0, static_cast<uint32_t>(m_now)};
    // The next tick is counted from now, not from the missed due time, so a timer left waiting
    // several intervals fires once. An interval of 0 is treated as 1 so the clock can still pass
    // the timer.
    const_cast<TimerState*>(due)->due = m_now + std::max<uint32_t>(due->interval, 1);
    return true;
}

// Gives the earliest timer due time, or the script wake time when that is sooner; nothing when
// neither exists.
std::optional<uint64_t> HeadlessPlatform::NextEventTime() const {
    std::optional<uint64_t> next;
    for (const auto& timer : m_timers) {
        if (!next || timer.due < *next) next = timer.due;
    }
    if (auto wake = ScriptWakeTime(); wake && (!next || *wake < *next)) next = wake;
    return next;
}

void HeadlessPlatform::AdvanceTo(uint64_t time) {
    if (time <= m_now) return;
    // Past the limit, the clock is clamped and EndRun throws, so the loop below is not reached.
    if (time > m_config.maxTimeMs) {
        m_now = m_config.maxTimeMs;
        EndRun(3, "time limit reached");
    }
    // A sound that ends posts its notice from the mix: the clock stops there.
    const size_t queued = m_queue.size();
    while (m_now < time) {
        // With no sound playing, no notice can come, so the rest of the span is mixed in one go
        // and the clock jumps straight to the target.
        if (!m_audioSource || !m_audioSource->Active()) {
            MixAudioTo(time);
            m_now = time;
            break;
        }
        // Each step mixes one more millisecond: advancing from 0 to 50 while a sound plays takes
        // up to 50 steps, and stops at 30 if the sound's end posts a message then.
        MixAudioTo(++m_now);
        if (m_queue.size() != queued) break;
    }
    NoteActivity();
}

void HeadlessPlatform::EndRun(int exitCode, const std::string& reason) {
    m_ended = true;
    // The queue and timers are cleared so nothing is left pending, and the m_ended checks in the
    // message calls return at once from now on.
    m_queue.clear();
    m_timers.clear();
    throw RunEnded{exitCode, reason};
}

bool HeadlessPlatform::Peek(Message& out, bool remove) {
    if (m_ended) return false;
    // Peek passes false, so it never satisfies a wait idle: an engine that is polling is not
    // blocked.
    RunDueCommands(false);
    if (!m_queue.empty()) {
        out = m_queue.front();
        if (remove) m_queue.pop_front();
        NoteActivity();
        return true;
    }
    // A peek without removal reports the timer but leaves its due time unchanged, so the same tick
    // is seen again.
    if (const TimerState* due = EarliestDueTimer()) {
        if (remove)
            TakeDueTimer(out);
        else
            out = Message{msg::Timer, due->id, 0, static_cast<uint32_t>(m_now)};
        NoteActivity();
        return true;
    }
    // Only an empty poll counts toward the limit. After kSpinLimit of them in a row the clock
    // moves 1 ms, and NoteActivity in AdvanceTo resets the count.
    if (++m_spin >= kSpinLimit) AdvanceTo(m_now + 1);
    return false;
}

// Searches only the queue; timers are never handed out here, even when their message id is in
// range.
bool HeadlessPlatform::TakeInRange(Message& out, uint32_t first, uint32_t last) {
    if (m_ended) return false;
    RunDueCommands(false);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->message >= first && it->message <= last) {
            out = *it;
            // erase invalidates it, so the function returns right after.
            m_queue.erase(it);
            NoteActivity();
            return true;
        }
    }
    return false;
}

bool HeadlessPlatform::Get(Message& out) {
    while (true) {
        if (m_ended) {
            // Once the run has ended, Get reports a Quit message and returns false, as if the
            // queue had delivered one.
            out = Message{msg::Quit, 0, 0, static_cast<uint32_t>(m_now)};
            return false;
        }
        RunDueCommands(false);
        // The queue comes before timers. TakeDueTimer runs only when the queue is empty; it fills
        // out and moves that timer's due time.
        if (!m_queue.empty() || TakeDueTimer(out)) {
            if (!m_queue.empty()) {
                out = m_queue.front();
                m_queue.pop_front();
            }
            NoteActivity();
            // A Quit message from PostQuit ends the engine's loop: Get returns false with out
            // holding it.
            if (out.message == msg::Quit) return false;
            return true;
        }
        // Blocked with nothing to hand out.
        RunDueCommands(true);
        if (!m_queue.empty()) continue;
        const bool idle = EngineIsIdle();
        auto next = NextEventTime();
        // With the script used up, the run ends if the engine is idle or if no timer and no script
        // time remain.
        if (ScriptDone() && (idle || !next))
            EndRun(0, idle ? "the engine waits for the player" : "nothing is scheduled");
        if (!next) {
            // Nothing can happen by itself: the engine can only be waiting for the player, so a
            // `wait idle` is satisfied even if the probe did not say so.
            if (AtWaitIdle()) {
                ++m_next;
                continue;
            }
            EndRun(0, "nothing is scheduled");
        }
        // Jumps the clock, or stops early when a sound ends; the loop then checks again.
        AdvanceTo(*next);
    }
}

bool HeadlessPlatform::WaitForMessage(uint32_t timeoutMs) {
    if (m_ended) return false;
    // The deadline is absolute. A timeout of 0 checks once and returns false without moving the
    // clock, unless something is due.
    const uint64_t deadline = m_now + timeoutMs;
    while (true) {
        RunDueCommands(false);
        if (!m_queue.empty()) return true;
        // A due timer counts as a waiting message without being taken.
        if (EarliestDueTimer()) return true;
        RunDueCommands(true);
        if (!m_queue.empty()) continue;
        if (ScriptDone() && EngineIsIdle()) EndRun(0, "the engine waits for the player");
        if (m_now >= deadline) return false;
        auto next = NextEventTime();
        // Moves to the next event or to the deadline, whichever comes first.
        AdvanceTo(next ? std::min(*next, deadline) : deadline);
    }
}

void HeadlessPlatform::Sleep(uint32_t ms) {
    if (m_ended) return;
    const uint64_t target = m_now + ms;
    while (true) {
        // The engine counts as blocked only when nothing is waiting in its queue.
        const bool blocked = m_queue.empty();
        RunDueCommands(blocked);
        if (blocked && m_queue.empty() && ScriptDone() && EngineIsIdle())
            EndRun(0, "the engine waits for the player");
        if (m_now >= target) return;
        // Timers do not interrupt a sleep; only scripted input lands inside it.
        uint64_t step = target;
        // A script time already past gives no step of its own. For example, sleeping 100 ms from
        // time 0 with a command due at 40 runs to 40, runs the command, then runs on to 100.
        if (auto wake = ScriptWakeTime(); wake && *wake > m_now) step = std::min(step, *wake);
        AdvanceTo(step);
    }
}

// Setting an existing id restarts that timer from now with the new interval; an interval of zero
// fires every 1 ms.
void HeadlessPlatform::SetTimer(uint32_t id, uint32_t intervalMs) {
    for (auto& timer : m_timers) {
        if (timer.id == id) {
            timer.interval = intervalMs;
            timer.due = m_now + std::max<uint32_t>(intervalMs, 1);
            return;
        }
    }
    m_timers.push_back({id, intervalMs, m_now + std::max<uint32_t>(intervalMs, 1)});
}

bool HeadlessPlatform::KillTimer(uint32_t id) {
    const auto before = m_timers.size();
    // Returns whether any timer had this id.
    std::erase_if(m_timers, [&](const TimerState& t) { return t.id == id; });
    return m_timers.size() != before;
}

// Only records the description, since there is no real window; it always succeeds.
bool HeadlessPlatform::CreateMainWindow(const WindowDesc& desc) {
    m_hasWindow = true;
    m_title = desc.titleUtf8;
    m_gameWidth = desc.width;
    m_gameHeight = desc.height;
    m_menuBarHeight = desc.menuBarHeight;
    m_windowX = desc.x;
    m_windowY = desc.y;
    return true;
}

void HeadlessPlatform::SetWindowGeometry(int x, int y, int width, int height, int menuBarHeight) {
    m_windowX = x;
    m_windowY = y;
    m_gameWidth = width;
    m_gameHeight = height;
    m_menuBarHeight = menuBarHeight;
}

// Full screen reports no menu height, and the screen size is the configured desktop size.
SystemMetrics HeadlessPlatform::Metrics() {
    SystemMetrics m;
    m.cyMenu = m_fullScreen ? 0 : m_menuBarHeight;
    m.screenWidth = m_config.desktopWidth;
    m.screenHeight = m_config.desktopHeight;
    return m;
}

Presentation HeadlessPlatform::SetPresentation(bool accelerated) {
    m_acceleratedRequested = accelerated;
    // The request is recorded even without a window, in which case nothing can be presented.
    if (!m_hasWindow) return Presentation::None;
    return accelerated && m_config.acceleratedPresentation ? Presentation::Accelerated
                                                           : Presentation::Software;
}

void HeadlessPlatform::Present(const FrameView& frame) {
    // A frame with no pixels or no size is ignored and is not counted as presented.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    ++m_presentCount;
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    m_frame.resize(static_cast<size_t>(frame.width) * frame.height);
    // Copies row by row because the source pitch may be larger than the width; the stored copy is
    // tightly packed, with pitch equal to width.
    for (int y = 0; y < frame.height; ++y) {
        std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.pitch, frame.width,
                    m_frame.begin() + static_cast<ptrdiff_t>(y) * frame.width);
    }
}

bool HeadlessPlatform::WriteFrame(const std::string& path) const {
    if (m_frame.empty()) {
        // Before any present, a picture at the last set game size (800 x 600 by default), filled
        // with 0xFF000000, is written.
        std::vector<uint32_t> black(static_cast<size_t>(m_gameWidth) * m_gameHeight, 0xFF000000u);
        return WritePng(path, FrameView{black.data(), m_gameWidth, m_gameHeight, m_gameWidth});
    }
    return WritePng(path, FrameView{m_frame.data(), m_frameWidth, m_frameHeight, m_frameWidth});
}

void HeadlessPlatform::GetCursorPos(int& x, int& y) {
    x = m_cursorX;
    y = m_cursorY;
}

void HeadlessPlatform::SetCursorPos(int x, int y) {
    m_cursorX = x;
    m_cursorY = y;
}

int HeadlessPlatform::TakeAnswer(MessageBoxButtons buttons) {
    // No scripted answer gives 0; MessageBox turns that into its first button, while
    // ScriptedDialogAnswer passes it on.
    if (m_answers.empty()) return 0;
    const std::vector<int> ids = ButtonIds(buttons);
    const int wanted = m_answers.front();
    m_answers.pop_front();
    // The answer is consumed even when it does not fit, so a wrong answer does not carry over to
    // the next box.
    if (std::find(ids.begin(), ids.end(), wanted) != ids.end()) return wanted;
    trace::Emit("warning",
                {{"what", "scripted answer is not a button of this box"}, {"buttons", ButtonsName(buttons)}});
    return 0;
}

int HeadlessPlatform::MessageBox(const std::string& /*textUtf8*/, const std::string& /*captionUtf8*/,
                                 MessageBoxButtons buttons) {
    // Answers scripted up to now belong to this box; unanswered, it takes its first button.
    RunDueCommands(false);
    const int answer = TakeAnswer(buttons);
    // For example, a yes/no/cancel box with no answer gives MessageBoxYes.
    return answer != 0 ? answer : ButtonIds(buttons).front();
}

int HeadlessPlatform::ScriptedDialogAnswer(MessageBoxButtons buttons) {
    // Unlike MessageBox, this gives 0 when no scripted answer fits, with no fallback button.
    if (m_ended) return 0;
    RunDueCommands(false);
    return TakeAnswer(buttons);
}

bool HeadlessPlatform::OpenWithDesktop(const std::string& pathOrUrl) {
    // Only recorded for tests; nothing is opened.
    m_opened.push_back(pathOrUrl);
    return true;
}

}  // namespace tsumugi::platform::headless
