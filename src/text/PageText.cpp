#include "text/PageText.h"

#include <algorithm>
#include <cstring>

#include "core/AppState.h"
#include "core/MessageMode.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/ShellHooks.h"
#include "core/ShellServices.h"
#include "core/ShellState.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/SpeakerName.h"
#include "text/WipeLine.h"

namespace tsumugi {

PageText g_PageText;
// {-1, -1} means there is no free text and the page lines are what gets redrawn.
std::array<int32_t, 2> g_FreeTextPos = {-1, -1};
std::string g_FreeText;
int32_t g_PageCharCount = 0;
// -1 while no speed is saved; any other value also stops DrawText from saving again.
int32_t g_SavedSpeed = -1;
// -1 while idle. PrintLine stores the active speed here, and RedrawPage stores kBulkRedrawMarker.
int32_t g_RedrawMarker = -1;
uint8_t g_SpeakerIndex = 0;

namespace {

// TimedWait kind that ends early when a click asks for the rest of the page (g_WaitState 2).
constexpr uint32_t kPrintWaitKind = 4;
constexpr int32_t kBulkRedrawMarker = 99;

bool AutoMode() {
    // Mode -1 is auto mode and mode 1 is skip mode.
    return g_MessageMode == -1;
}

bool SkipMode() {
    return g_MessageMode == 1;
}

TextColours PairOf(OptionKey key) {
    // Index 0 of the option is the text colour and index 1 is the shadow colour.
    return TextColours{static_cast<uint32_t>(Option(key, 0)), static_cast<uint32_t>(Option(key, 1))};
}

// Per-character presenting is off during a bulk redraw (and, as the marker shares the speed's values,
// while a line printed at a speed of 2 ms is marked).
bool PresentsHeld() {
    return FastForwardHolds() || !g_WindowActive || g_RedrawMarker == 2 ||
           g_RedrawMarker == kBulkRedrawMarker;
}

GlyphTexture* TextTarget() {
    MessageWindowDrawable* w = MessageWindowObject();
    return w ? w->TextTarget() : nullptr;
}

GlyphTexture* ShadowTarget() {
    MessageWindowDrawable* w = MessageWindowObject();
    return w ? w->ShadowTarget() : nullptr;
}

}  // namespace

bool PageText::Empty() const {
    // A line counts as empty when its first byte is 0.
    return std::all_of(lines.begin(), lines.end(), [](const auto& line) { return line[0] == 0; });
}

std::string_view PageText::Line(int n) const {
    if (n < 0 || n >= kPageLineCount) return {};
    const auto& line = lines[static_cast<size_t>(n)];
    // strnlen stops at the array's end, so a line that fills the array still gives a bounded view.
    return std::string_view(line.data(), ::strnlen(line.data(), line.size()));
}

void PageText::SetLine(int n, std::string_view text) {
    if (n < 0 || n >= kPageLineCount) return;
    auto& line = lines[static_cast<size_t>(n)];
    line.fill(0);
    // At most kPageLineBytes − 1 bytes are copied after zero-filling, so the line always keeps a
    // terminating 0.
    const size_t length = std::min(text.size(), static_cast<size_t>(kPageLineBytes - 1));
    std::copy_n(text.begin(), length, line.begin());
}

void PageText::Clear() {
    for (auto& line : lines)
        line.fill(0);
}

int32_t MessageFontKind() {
    // The choice-key state always uses font kind 0; otherwise kind 1 is used only while there is a
    // speaker.
    if (g_AppState == APPSTATE_CHOICE_KEYS) return 0;
    return g_SpeakerIndex != 0 ? 1 : 0;
}

int32_t ActiveSpeed() {
    // Auto mode without read-skip uses ASPEED, every other case uses SPEED; a negative value is
    // clamped to 0.
    const int32_t speed = AutoMode() && !g_ReadSkip ? Option(OptionKey::ASPEED) : Option(OptionKey::SPEED);
    return std::max(speed, 0);
}

TextColours ChooseTextColours() {
    // Rewind colours come first; read-text colours need all four conditions; everything else uses
    // CCOLOR.
    if (g_RewindPos != -2) return PairOf(OptionKey::RCOLOR);
    if (Option(OptionKey::KCOLCHG) != 0 && g_MessageRead && g_AppState == APPSTATE_IDLE && g_ExtrasMode != 3)
        return PairOf(OptionKey::KCOLOR);
    return PairOf(OptionKey::CCOLOR);
}

void ApplyMessageFont(int32_t kind) {
    const TextColours c = ChooseTextColours();
    SetFont(kind, g_MessageFont.height, g_MessageFont.weight, c.text, c.shadow);
}

void DrawMessageGlyph(std::string_view code, int x, int y, GlyphTexture* text, GlyphTexture* shadow) {
    const TextColours c = ChooseTextColours();
    g_FontState.textColour = c.text;
    g_FontState.shadowColour = c.shadow;
    if (Option(OptionKey::FONTSMTH) != 0) {
        DrawGlyph(text, shadow, code, x, y, kTextImageWidth, kTextImageHeight, c.text, c.shadow);
    } else {
        DrawGlyphPlain(text, shadow, code, x, y, kTextImageWidth, kTextImageHeight, c.text, c.shadow);
    }
}

void PrintLine(std::string_view text, int n) {
    // Marks only when nobody else has, so a line drawn during RedrawPage keeps the marker at 99.
    const bool marks = g_RedrawMarker == -1;
    if (marks) g_RedrawMarker = ActiveSpeed();
    if (n == 0) {
        // A new page: its lines start on an empty layer.
        g_PageText.Clear();
        ClearPage(false);
        // Marks the page as being printed, which DrawText's wipe and click tests read.
        g_WaitState = 1;
    }
    g_PageText.SetLine(n, text);
    // Clearing the free-text position makes RedrawPage redraw the stored lines instead of free
    // text.
    g_FreeTextPos = {-1, -1};
    // An empty line does not open the window.
    if (!g_WindowShown && !text.empty()) OpenMessageWindow();
    platform::trace::Emit("text", {{"line", n},
                                   {"text", platform::SjisToUtf8(text)},
                                   {"kind", MessageFontKind()},
                                   {"speaker", g_SpeakerIndex}});
    DrawText(text, 0, n * MessageLineStep(), false);
    if (marks) g_RedrawMarker = -1;
}

void DrawText(std::string_view text, int x, int y, bool remember) {
    SetTextImages(&MessageTextImage(), &MessageShadowImage());
    const int32_t kind = MessageFontKind();
    ApplyMessageFont(kind);
    const bool printing = g_WaitState == 1;
    // Wiping needs printing, no held skip, and a non-zero speed for the current mode: SPEED
    // outside skip and auto, or ASPEED in auto mode without read-skip.
    const bool wipe = printing && g_HeldSkip != 1 &&
                      ((!SkipMode() && !AutoMode() && Option(OptionKey::SPEED) != 0) ||
                       (AutoMode() && !g_ReadSkip && Option(OptionKey::ASPEED) != 0));
    if (remember) {
        // The free text is cut to kFreeTextBytes and its position remembered for RedrawPage.
        g_FreeText.assign(text.substr(0, kFreeTextBytes));
        g_FreeTextPos = {x, y};
    }
    if (wipe) {
        WipeLine(x, y, text);
        // Both the wipe path and the glyph path leave the font kind at 0.
        g_FontState.kind = 0;
        return;
    }
    bool present = !SkipMode() && ActiveSpeed() != 0;
    const int h = g_MessageFont.height;
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // Clipped to the bytes that remain, so a lead byte at the very end never reads past the
        // text.
        const size_t length = std::min(static_cast<size_t>(CodeLength(lead)), text.size() - i);
        // Runs at most once per line, since g_SavedSpeed is no longer -1 afterwards.
        if (g_WaitState != 1 && g_SavedSpeed == -1) {
            // A click asked for the rest at once (or nothing is being printed): no more waiting.
            g_SavedSpeed = Option(OptionKey::SPEED);
            SetOptionValue(OptionKey::SPEED, 0);
            present = false;
        }
        PumpMessages();
        // Read again for every character, so SPEED set to 0 above takes effect at once whenever
        // SPEED is the active option.
        const int32_t speed = SkipMode() ? 0 : ActiveSpeed();
        TimedWait(0, static_cast<uint32_t>(speed));
        if (lead == '\t') {
            // A tab moves the pen to the next tab stop and draws nothing.
            pen = TabStop(pen, h);
            i += length;
            continue;
        }
        DrawMessageGlyph(text.substr(i, length), pen, y, TextTarget(), ShadowTarget());
        if (present && !PresentsHeld() && g_Renderer) g_Renderer->Redraw();
        pen += PenAdvance(static_cast<int>(length), h);
        if (speed > 0 && !FastForwardHolds() && g_WindowActive) TimedWait(1, kPrintWaitKind);
        i += length;
    }
    g_FontState.kind = 0;
}

void DrawTextInstant(std::string_view text, int x, int y, bool remember) {
    // Zeroes whichever option ActiveSpeed would read, so DrawText neither wipes nor waits.
    const OptionKey key = AutoMode() && !g_ReadSkip ? OptionKey::ASPEED : OptionKey::SPEED;
    // Saving here also keeps DrawText's click branch from saving SPEED a second time.
    g_SavedSpeed = Option(key);
    SetOptionValue(key, 0);
    DrawText(text, x, y, remember);
    ParseOptionLine(key);
    g_SavedSpeed = -1;
}

namespace {
// Nesting depth of HoldPageRedraws, and whether a redraw was asked for meanwhile.
int g_PageRedrawHolds = 0;
bool g_PageRedrawAsked = false;
}  // namespace

void HoldPageRedraws() {
    ++g_PageRedrawHolds;
}

void ReleasePageRedraws() {
    if (g_PageRedrawHolds == 0) return;
    // Only the outermost release redraws, and only if a redraw was asked for; a release with no
    // hold is ignored.
    if (--g_PageRedrawHolds > 0 || !g_PageRedrawAsked) return;
    g_PageRedrawAsked = false;
    RedrawPage();
}

bool PageRedrawsHeld() {
    return g_PageRedrawHolds > 0;
}

void RedrawPage() {
    if (g_PageRedrawHolds > 0) {
        g_PageRedrawAsked = true;
        platform::trace::Emit("redrawpage", {{"held", true}});
        return;
    }
    // Nothing happens when there are no lines and no free text.
    if (g_PageText.Empty() && g_FreeTextPos[0] == -1) return;
    const uint8_t savedState = g_AppState;
    // The idle state is held during the redraw, which affects the read-text colour choice and the
    // font kind; the caller's state is put back afterwards.
    SetAppState(APPSTATE_IDLE);
    g_RedrawMarker = kBulkRedrawMarker;
    MessageTextImage().Clear();
    MessageShadowImage().Clear();
    if (g_ShownSpeaker != 0) {
        // The plate is hidden so that the speaker name is written onto it again.
        if (MessageWindowDrawable* w = MessageWindowObject()) w->SetPlateShown(false);  // written again
    }
    if (g_FreeTextPos[0] == -1) {
        for (int n = 0; n < kPageLineCount; ++n) {
            const std::string line(g_PageText.Line(n));
            if (line.empty()) continue;
            // The window is opened only when a non-empty line is found.
            if (!g_WindowShown) OpenMessageWindow();
            DrawTextInstant(line, 0, n * MessageLineStep(), false);
        }
    } else {
        const std::string text = g_FreeText;
        DrawTextInstant(text, g_FreeTextPos[0], g_FreeTextPos[1], false);
    }
    g_RedrawMarker = -1;
    // A single upload at the end replaces the per-glyph uploads held back by the marker.
    if (MessageWindowDrawable* w = MessageWindowObject()) w->UploadTextImages();
    SetAppState(savedState);
    platform::trace::Emit("redrawpage", {{"freeText", g_FreeTextPos[0] != -1}});
}

void RestoreSavedSpeed() {
    // Does nothing unless a speed was saved.
    if (g_SavedSpeed == -1) return;
    SetOptionValue(OptionKey::SPEED, g_SavedSpeed);
    g_SavedSpeed = -1;
}

bool PageHasText() {
    return !g_PageText.Empty();
}

void ClearPageText() {
    g_PageText.Clear();
    g_FreeText.clear();
    g_FreeTextPos = {-1, -1};
}

void ResetPageText() {
    g_PageText.Clear();
    g_FreeTextPos = {-1, -1};
    g_FreeText.clear();
    g_PageCharCount = 0;
    g_SavedSpeed = -1;
    g_RedrawMarker = -1;
    g_SpeakerIndex = 0;
    // Unlike ClearPageText, this also drops any pending redraw holds and a redraw that was asked
    // for.
    g_PageRedrawHolds = 0;
    g_PageRedrawAsked = false;
}

}  // namespace tsumugi
