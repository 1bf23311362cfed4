/*
 * Holds the message window's one drawable and its two text images, and gives the calls that build,
 * open, close, clear and reset them. CreateMessageWindow has to run before OpenMessageWindow can
 * do anything, because opening returns at once without a drawable or a renderer. The text images
 * are made lazily at the fixed text-image size on first access, so after ResetMessageWindow
 * empties them the next access re-creates them. ResetMessageWindow destroys the drawable, resets
 * the page, layout, speaker, item, backlog, choice and text-code state, and registers the
 * "message" state dump again.
 */
#include "text/MessageWindow.h"

#include <memory>

#include "core/AppState.h"
#include "core/MessageMode.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/WaitState.h"
#include "gfx/Renderer.h"
#include "platform/ShiftJis.h"
#include "platform/StateDump.h"
#include "platform/Trace.h"
#include "text/BacklogRing.h"
#include "text/ChoiceTexts.h"
#include "text/GlyphDraw.h"
#include "text/MessageItems.h"
#include "text/MessageLayout.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"
#include "text/SpeakerName.h"
#include "text/TextCodes.h"

namespace tsumugi {

// Set to 1 only by OpenMessageWindow and back to 0 by CloseMessageWindow and ResetMessageWindow;
// CloseMessageWindow does nothing while it is 0.
uint8_t g_WindowShown = 0;

namespace {

// The window's drawable and the two message text images live from start-up to the engine's reset.
std::unique_ptr<MessageWindowDrawable> g_Drawable;
TextImage g_TextImage;
TextImage g_ShadowImage;

// True for the load screen, the save screen and AppState 12; OpenMessageWindow returns at once in
// any of them.
bool WindowCannotOpenIn(uint8_t state) {
    return state == APPSTATE_LOAD_SCREEN || state == 12 || state == APPSTATE_SAVE_SCREEN;
}

// Per-glyph uploads are left out while fast-forwarding or during a bulk redraw; the page end uploads.
bool GlyphUploadHeld() {
    // The same test as the per-character present hold in the page text code, without its
    // window-active check.
    return FastForwardHolds() || g_RedrawMarker == 2 || g_RedrawMarker == 99;
}

// Empties both text images and, when the drawable exists, its text and shadow textures; the page
// text itself is left as it is.
void ClearTextLayers() {
    MessageTextImage().Clear();
    MessageShadowImage().Clear();
    if (g_Drawable) g_Drawable->ClearTextTextures();
}

// The dump callback writes one "message" object; Shift-JIS strings are converted to UTF-8 so the
// dump stays readable.
void RegisterMessageState() {
    platform::state::Register("message", [](nlohmann::ordered_json& out) {
        nlohmann::ordered_json& j = out["message"];
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (int n = 0; n < kPageLineCount; ++n)
            lines.push_back(platform::SjisToUtf8(g_PageText.Line(n)));
        j["pageText"] = lines;
        j["freeText"] = platform::SjisToUtf8(g_FreeText);
        j["freeTextPos"] = g_FreeTextPos;
        j["speaker"] = g_SpeakerIndex;
        j["shownSpeaker"] = g_ShownSpeaker;
        j["messageMode"] = MessageModeName(g_MessageMode);
        j["readSkip"] = g_ReadSkip != 0;
        j["heldSkip"] = g_HeldSkip;
        j["messageRead"] = g_MessageRead != 0;
        j["waitState"] = g_WaitState;
        j["windowShown"] = g_WindowShown != 0;
        j["barShown"] = g_BarShown != 0;
        // How each of the ten bar buttons is drawn (normal, hover, pressed, disabled, absent).
        auto& looks = j["barButtons"] = nlohmann::ordered_json::array();
        for (int n = 1; n <= kBarButtonCount; ++n)
            looks.push_back(g_Drawable ? BarButtonLookName(g_Drawable->Bar().LookOf(n)) : "absent");
        // Written as a two-element array: count first, then index.
        j["pendingItems"] = {g_PendingItemCount, g_PendingItemIndex};
        j["font"] = {g_MessageFont.kind, g_MessageFont.height, g_MessageFont.weight};
        j["plateShown"] = g_Drawable && g_Drawable->PlateShown();
        // -1 without a drawable, the same value FrameTransparency gives without a frame.
        j["frameTransparency"] = g_Drawable ? g_Drawable->FrameTransparency() : -1;
    });
}

}  // namespace

void CreateMessageWindow() {
    // Only the first call builds the drawable; later calls keep the same object and only reset it.
    if (!g_Drawable) g_Drawable = std::make_unique<MessageWindowDrawable>();
    g_Drawable->ResetWindow();
    // GlyphUploadHeld becomes the glyph drawing's hold test; ResetMessageWindow removes it again.
    SetGlyphUploadHold(GlyphUploadHeld);
    if (g_Renderer) g_Renderer->SetMessageWindow(g_Drawable.get());
    g_MessageWindowOverlay = g_Drawable.get();
}

MessageWindowDrawable* MessageWindowObject() {
    return g_Drawable.get();
}

TextImage& MessageTextImage() {
    // An empty image (never made, or emptied by a reset) is allocated here at kTextImageWidth ×
    // kTextImageHeight.
    if (g_TextImage.Empty()) g_TextImage = TextImage(kTextImageWidth, kTextImageHeight);
    return g_TextImage;
}

TextImage& MessageShadowImage() {
    if (g_ShadowImage.Empty()) g_ShadowImage = TextImage(kTextImageWidth, kTextImageHeight);
    return g_ShadowImage;
}

int32_t WindowTopForBar(bool barSlidIn) {
    const WindowRect rect = MessageWindowRect();
    if (!barSlidIn || BarLocked()) return rect.top;
    // 600 is used as the screen height when there is no renderer.
    const int32_t screenHeight = g_Renderer ? g_Renderer->ScreenHeight() : 600;
    // Moves the frame up so its bottom edge lands kBarHeight above the screen's bottom. Example
    // with a 600 screen, top 440, height 160: 440 − (160 + 440 − 600 + kBarHeight) = 440 −
    // kBarHeight.
    return rect.top - (rect.height + rect.top - screenHeight + kBarHeight);
}

void OpenMessageWindow() {
    if (WindowCannotOpenIn(g_AppState) || !g_Drawable || !g_Renderer) return;
    g_WindowShown = 1;
    const std::string name = MakePicturePath(WindowFramePicture());
    const PictureLoad load = g_Renderer->LoadPicture(name);
    const WindowRect rect = MessageWindowRect();
    // The frame is placed at the definition's left edge and at the bar-adjusted top; the text
    // offsets go along for the text layer.
    g_Drawable->LoadWindowFrame(name, g_Renderer->Pictures().DecodedPicture(), load.numbers, rect.left,
                                WindowTopForBar(g_BarShown != 0), kTextOffsetX, kTextOffsetY);
    ButtonBarStrip& bar = g_Drawable->Bar();
    // The bar strip is created once and then reused on later openings.
    if (!bar.Exists()) bar.Create();
    // Each opening starts the bar with its slide reset to 0 before it is shown or hidden.
    bar.SetSlide(0);
    bar.Show(BarLocked() || g_BarShown != 0);
    g_Drawable->EnsureClickWaitFrames();
    platform::trace::Emit("window", {{"shown", true}, {"frame", platform::SjisToUtf8(name)}});
}

void CloseMessageWindow() {
    if (!g_WindowShown) return;
    if (g_Drawable) {
        g_Drawable->ReleaseFrame();
        g_Drawable->SetPlateShown(false);
        g_Drawable->Bar().Show(false);
    }
    // Emptying the page text and free text here means a later RedrawPage finds nothing to draw.
    ClearPageText();
    ClearTextLayers();
    g_WindowShown = 0;
    // The shown speaker goes back to 0, so a reopened window starts without a speaker.
    g_ShownSpeaker = 0;
    platform::trace::Emit("window", {{"shown", false}});
}

void ClearPage(bool clearLines) {
    ClearTextLayers();
    if (clearLines) ClearPageText();
}

void HideClickWait() {
    if (g_Drawable) g_Drawable->ShowClickWait(-1);
}

void ResetMessageWindow() {
    g_WindowShown = 0;
    g_BarShown = 0;
    // The overlay pointer is cleared before the drawable is destroyed, so it never points at a
    // freed object.
    g_MessageWindowOverlay = nullptr;
    if (g_Drawable) g_Drawable.reset();
    g_TextImage = TextImage();
    g_ShadowImage = TextImage();
    SetGlyphUploadHold(nullptr);
    ResetPageText();
    ResetMessageLayout();
    ResetSpeakerName();
    ResetMessageItems();
    ResetBacklog();
    ResetChoiceTexts();
    ResetTextCodes();
    // Registration is repeated after every reset.
    RegisterMessageState();
}

}  // namespace tsumugi
