// The background animation: the frames of "NAME.IAF" (IAF records back to back) shown one after the
// other as the background.  Frame i is drawn unless its deadline start + i × frameMs has passed, and is
// held until that deadline, so that count frames take (count − 1) × frameMs and a slow machine drops
// frames instead of slowing down.  A click (the waits are of kind 1) or fast-forward ends it, and the
// voice with it unless voices continue; a damaged record ends it too.
#include <cstdio>
#include <string>

#include "core/ShellServices.h"
#include "gfx/IafRecord.h"
#include "gfx/LayerOperations.h"
#include "gfx/Renderer.h"
#include "gfx/TransitionRun.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "core/MessageMode.h"
#include "core/WaitState.h"

namespace tsumugi {
namespace {

void Warn(const char* what, std::string_view name) {
    platform::trace::Emit("warning", {{"what", what}, {"file", platform::SjisToUtf8(name)}});
}

}  // namespace

void PlayBackgroundAnimation(std::string_view name, int count, int32_t frameMs) {
    Renderer* r = LiveRenderer();
    if (!r || count <= 0) return;
    const std::string path = std::string(name) + ".IAF";
    const auto file = OpenGameFile(path);
    if (!file) {
        Warn("the background animation file is missing", path);
        return;
    }
    frameMs = std::max<int32_t>(frameMs, 0);
    TransitionRun run("animation", count, frameMs, 1);
    const uint32_t start = platform::Sys().TimeMs();
    uint64_t offset = 0;
    bool ended = false;  // by a click or by fast-forward
    for (int i = 0; i < count; ++i) {
        if (FastForwardHolds() || g_WaitState == 12) {
            ended = true;
            break;
        }
        r = LiveRenderer();
        if (!r) break;
        const auto block = ReadIafRecord(*file, offset, r->PackedBuffer());
        if (!block) {
            Warn("a frame of the background animation is damaged", path);
            break;
        }
        offset += kIafHeaderBytes + block->BlockBytes();
        const uint32_t due = start + static_cast<uint32_t>(frameMs) * static_cast<uint32_t>(i);
        if (static_cast<int32_t>(platform::Sys().TimeMs() - due) > 0) continue;  // too late: dropped
        PictureStore& pictures = r->Pictures();
        const auto size =
            UnpackPictureBlock(std::span<const uint8_t>(r->PackedBuffer()).first(block->packedSize),
                               block->trailer.sizeWord, r->DecodeBuffer());
        pictures.InvalidateDecodeBuffer();
        if (!size) {
            Warn("a frame of the background animation is damaged", path);
            break;
        }
        char frameName[16];
        std::snprintf(frameName, sizeof frameName, "%03d", i);
        LayerSlot& bg = r->BackgroundLayer(0);
        bg.SetNameAndLoad(std::string(name) + frameName,
                          std::span<const uint8_t>(r->DecodeBuffer()).first(*size));
        bg.SetPosition(g_BackgroundRect.x, g_BackgroundRect.y);
        bg.SetColour(0xFFFFFFFFu);
        run.Stepped(i);
        run.Frame([](Renderer& rr) { rr.BackgroundLayer(0).Draw(rr.Target(), 0xFFFFFFFFu); });
        const int32_t wait = static_cast<int32_t>(due - platform::Sys().TimeMs());
        if (!run.Wait(wait > 0 ? wait : 0)) break;
    }
    if ((ended || run.CutShort()) && g_TransitionSoundHooks.stopVoiceUnlessKept)
        g_TransitionSoundHooks.stopVoiceUnlessKept();
    run.Finish();
}

}  // namespace tsumugi
