#include "text/MessageItems.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "core/MessageMode.h"
#include "core/OperandDecoder.h"
#include "core/RewindHistory.h"
#include "core/ScenarioState.h"
#include "core/ScriptState.h"
#include "core/Settings.h"
#include "core/WaitState.h"
#include "gfx/SceneSnapshot.h"
#include "platform/Platform.h"
#include "platform/ShiftJis.h"
#include "platform/Trace.h"
#include "sound/SoundSnapshot.h"
#include "sound/VoiceEntry.h"
#include "text/BacklogRing.h"
#include "text/MessageLayout.h"
#include "text/MessageWaits.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"
#include "text/SpeakerName.h"
#include "text/TextCodes.h"

namespace tsumugi {

uint16_t g_PendingItemCount = 0;
uint16_t g_PendingItemIndex = 0;
uint8_t g_MessageVoiced = 0;
uint32_t g_MessageOffset = 0;

namespace {

// The rewind records of page states carry no branch kind.
constexpr int8_t kPageStateKind = 0;
// A running rewind ends when it reaches the newest record: the live page.
constexpr int32_t kNewestRewindState = kRewindRecordCount - 1;

// Text lines printed on the current page.
int g_PageLines = 0;
// The rewind record of the current message (its printed-text mark is set at the first page end).
RewindRecord* g_PageRecord = nullptr;
uint32_t g_PageRecordOffset = 0;

char ItemKindOf(std::span<const uint8_t> text) {
    return text.empty() ? '\0' : static_cast<char>(std::toupper(text[0]));
}

// The decimal number after the item's first character, read like atoi (saturating).
int64_t NumberAfterKind(std::span<const uint8_t> text) {
    size_t i = 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return negative ? -value : value;
}

std::string_view ItemAsText(std::span<const uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool HidesUnvoicedText() {
    return g_ExtrasMode == 3 && Option(OptionKey::EXHSINVMSG) != 0 && !g_MessageVoiced;
}

// `end`: "item" (an "M" item), "items" (the items ran out), "instruction" (the page end instruction).
void TracePage(const char* end, int item, const char* wait, uint32_t ms = 0) {
    platform::trace::Fields f = {
        {"end", end}, {"item", item}, {"lines", g_PageLines}, {"chars", g_PageCharCount}, {"wait", wait}};
    if (std::string_view(wait) == "auto") f["ms"] = ms;
    platform::trace::Emit("page", f);
}

// Page end step 1, also when the items run out.
void PageBookkeeping() {
    RestoreSavedSpeed();
    g_WaitState = 0;
    RecordSpeaker(SpeakerNameCode(g_SpeakerIndex, g_SpeakerNameFlags),
                  static_cast<uint8_t>(MessageFontKind()));
    if (MessageWindowDrawable* window = MessageWindowObject()) window->UploadTextImages();
}

void StartNextPage() {
    g_PageLines = 0;
    g_PageCharCount = 0;
}

enum class PageOutcome { GoOn, WaitForClick };

// `end` as for TracePage: "item" for an "M" item, "items" for a resumed page whose items ran out.
PageOutcome EndPage(const MessageWalk& walk, int item, const char* end) {
    PageBookkeeping();
    if (g_PageLines == 0) {
        if (std::string_view(end) == "item") TracePage(end, item, "none");
        return PageOutcome::GoOn;
    }
    g_PendingItemCount = walk.count;
    g_PendingItemIndex = walk.index;
    RecordPageEnd(item);
    if (g_PageRecord && g_PageRecord->offset == g_PageRecordOffset) g_PageRecord->printedText = 1;
    PageOutcome outcome = PageOutcome::GoOn;
    if (HidesUnvoicedText() || FastForwardHolds()) {
        TracePage(end, item, "skip");
    } else if (g_MessageMode == -1) {
        TracePage(end, item, "auto", AutoPageWaitMs(g_PageCharCount));
        if (!AutoPageWait()) outcome = PageOutcome::WaitForClick;
    } else {
        TracePage(end, item, "click");
        outcome = PageOutcome::WaitForClick;
    }
    StartNextPage();
    return outcome;
}

void SpeakerItem(std::span<const uint8_t> text) {
    g_SpeakerIndex = static_cast<uint8_t>(NumberAfterKind(text));
    // The previous speaker's voice can no longer be replayed from the plate.
    DisableVoiceReplay();
    if (MessageWindowDrawable* window = MessageWindowObject()) window->ClearVoiceButton();
    ShowSpeakerName(g_SpeakerIndex);
}

void VoiceItem(const MessageItem& item) {
    g_MessageVoiced = 1;
    StopVoice();
    PlayVoiceItem(ItemAsText(item.text), item.archive, item.clipOffset, FastForwardHolds());
    // The plate offers the voice again unless its speaker is switched off.
    if (MessageWindowDrawable* window = MessageWindowObject()) {
        if (VoiceReplayEnabled())
            window->ShowVoiceButton();
        else
            window->ClearVoiceButton();
    }
    RecordVoice(ItemAsText(item.text), item.archive, item.clipOffset);
}

void WaitItem(std::span<const uint8_t> text) {
    const int64_t n = NumberAfterKind(text);
    if (n == 0 || n == 1) {
        VoiceWait(static_cast<int32_t>(n));
    } else if (n >= 2) {
        ItemWait(n);
    }
}

void TextItem(std::span<const uint8_t> text) {
    if (HidesUnvoicedText()) return;
    const std::string line = ExpandTextCodes(ItemAsText(text));
    g_PageCharCount += static_cast<int32_t>(std::min<size_t>(line.size(), INT32_MAX - g_PageCharCount));
    RecordLine();
    PrintLine(line, g_PageLines++);
}

// The skip key is found released during a message: its held skip ends.
void CheckHeldSkipKey() {
    if (g_HeldSkip == 1 && !platform::Sys().IsKeyDown(Option(OptionKey::SKIPKEY))) g_HeldSkip = 0;
}

}  // namespace

namespace {

// Pages of the message at `offset` that the ring already holds as its newest entries: the live message
// reached again by a rewind prints them without recording them twice.
int RecordedPagesOf(uint32_t offset) {
    // The write index may come from a save file: one outside the ring counts as 0.
    const int write =
        g_BacklogWriteIndex >= 0 && g_BacklogWriteIndex < kBacklogEntryCount ? g_BacklogWriteIndex : 0;
    int pages = 0;
    for (int back = 1; back <= kBacklogEntryCount; ++back) {
        const BacklogEntry& e =
            g_BacklogRing[static_cast<size_t>((write - back + kBacklogEntryCount) % kBacklogEntryCount)];
        if (e.offset != offset || e.choice != 0) break;
        ++pages;
    }
    return pages;
}

// A running rewind reaches the next message: the position moves onto its page record, whose variables
// come back (the arithmetic instructions do nothing while a rewind replays).  The newest record is the
// live page: there the rewind ends.  A record of another page means the replay went elsewhere than the
// recorded run; the rewind ends there too, and the game goes on live.  True when the live page was
// reached again.
bool MoveRewindOn(uint32_t offset) {
    const int64_t next = static_cast<int64_t>(g_RewindPos) + 1;
    const char* ended = nullptr;
    bool live = false;
    if (next < 0 || next >= kRewindRecordCount) {
        ended = "the rewind position is outside the history";
    } else {
        const RewindRecord& record = RewindRecordAt(static_cast<int>(next));
        g_RewindPos = static_cast<int32_t>(next);
        if (record.kind != kPageStateKind || record.offset != offset) {
            ended = "the replay left the recorded pages";
            platform::trace::Emit("warning", {{"what", "rewind ended: the replay left the recorded pages"},
                                              {"position", next},
                                              {"offset", offset},
                                              {"recorded", record.offset}});
        } else {
            std::copy_n(record.vars, kRewindVarCount, g_Vars.begin());
            live = next >= kNewestRewindState;
            if (live) ended = "the newest page state was reached";
            platform::trace::Emit(
                "rewind", {{"what", live ? "live" : "forward"}, {"position", next}, {"offset", offset}});
        }
    }
    if (ended) {
        g_RewindPos = -2;
        if (g_MessageMode == 1) SetMessageMode(0, "the rewind ended");
        platform::trace::Emit("rewindend", {{"reason", ended}, {"offset", offset}});
    }
    return live;
}

}  // namespace

void BeginMessage(uint32_t offset, uint16_t count) {
    g_MessageOffset = offset;
    const bool live = g_RewindPos != -2 && MoveRewindOn(offset);
    ClearPage(true);
    g_PageCharCount = 0;
    g_PageLines = 0;
    g_MessageVoiced = 0;
    SkipRecordedPages(live ? RecordedPagesOf(offset) : 0);
    RecordPageStart(offset);
    g_PageRecord = nullptr;
    // The live page reached again keeps the record it has.
    if (g_RewindPos == -2 && !live) {
        RewindRecord& record = AppendRewindRecord(offset, kPageStateKind);
        record.itemCount = count;
        record.itemIndex = 0;
        record.speaker = g_SpeakerIndex;
        record.speakerFlags = g_SpeakerNameFlags;
        // The scene the page is shown over and the sound playing, for a rewind to bring them back.
        SnapshotScene(record.scene);
        SnapshotSound(record.sound);
        std::copy_n(g_Vars.begin(), kRewindVarCount, record.vars);
        g_PageRecord = &record;
        g_PageRecordOffset = offset;
    }
}

bool CheckMessageItems(MessageWalk& walk) {
    const std::span<const uint8_t> image(g_ScenarioImage);
    uint32_t position = walk.position;
    int lines = g_PageLines;
    for (uint16_t index = walk.index; index < walk.count; ++index) {
        const MessageItemResult r = DecodeMessageItem(image, position);
        if (!r.Ok()) {
            walk.fault = r.failure.Message();
            return false;
        }
        const MessageItem& item = *r.item;
        const std::string where =
            "message item " + std::to_string(index) + " at " + std::to_string(item.offset);
        switch (ItemKindOf(item.text)) {
            case 'N': {
                const int64_t speaker = NumberAfterKind(item.text);
                if (speaker < 0 || speaker > 255) {
                    walk.fault = where + ": speaker number " + std::to_string(speaker) + " is outside 0..255";
                    return false;
                }
                break;
            }
            case 'V':
            case 'W':
            case '@':
                break;
            case 'M':
                lines = 0;
                break;
            default:
                if (++lines > kPageLineCount) {
                    walk.fault = where + ": a fifth text line on one page (a page holds four)";
                    return false;
                }
        }
        position = static_cast<uint32_t>(item.offset + item.length);
    }
    return true;
}

MessageStep RunMessageItems(MessageWalk& walk) {
    const std::span<const uint8_t> image(g_ScenarioImage);
    // Only a message's first page may run out of items without waiting; a page after a page end is
    // ended like one, so that it is seen, waited for and recorded.
    bool pageAfterPageEnd = walk.index > 0;
    while (walk.index < walk.count) {
        CheckHeldSkipKey();
        const MessageItemResult r = DecodeMessageItem(image, walk.position);
        if (!r.Ok()) {
            walk.fault = r.failure.Message();
            return MessageStep::Fault;
        }
        const MessageItem item = *r.item;
        const int index = walk.index++;
        walk.position = static_cast<uint32_t>(item.offset + item.length);
        switch (ItemKindOf(item.text)) {
            case 'N':
                SpeakerItem(item.text);
                break;
            case 'V':
                VoiceItem(item);
                break;
            case 'W':
                WaitItem(item.text);
                break;
            case '@':
                RecordMark(index);
                break;
            case 'M':
                pageAfterPageEnd = true;
                if (EndPage(walk, index, "item") == PageOutcome::WaitForClick)
                    return MessageStep::WaitForClick;
                break;
            default:
                TextItem(item.text);
                break;
        }
    }
    if (pageAfterPageEnd) {
        if (EndPage(walk, walk.count, "items") == PageOutcome::WaitForClick) return MessageStep::WaitForClick;
        g_PageLines = 0;
        return MessageStep::Finished;
    }
    PageBookkeeping();
    if (g_PageLines > 0) TracePage("items", walk.count, "none");
    g_PageLines = 0;
    return MessageStep::Finished;
}

bool PageEndInstruction() {
    if (HidesUnvoicedText()) return true;
    if (MessageWindowDrawable* window = MessageWindowObject()) window->UploadTextImages();
    if (FastForwardHolds()) {
        TracePage("instruction", -1, "skip");
        return true;
    }
    if (g_MessageMode == -1) {
        TracePage("instruction", -1, "auto", AutoPageWaitMs(g_PageCharCount));
        return AutoPageWait();
    }
    TracePage("instruction", -1, "click");
    return false;
}

void SetPendingMessageItems(uint16_t count, uint16_t index) {
    g_PendingItemCount = count;
    g_PendingItemIndex = index;
}

void ResetMessageItems() {
    g_PendingItemCount = 0;
    g_PendingItemIndex = 0;
    g_MessageVoiced = 0;
    g_MessageOffset = 0;
    g_PageLines = 0;
    g_PageRecord = nullptr;
    g_PageRecordOffset = 0;
}

}  // namespace tsumugi
