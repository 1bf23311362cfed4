// The message instruction's items, walked one at a time: speaker ("N" and a number), voice ("V", with
// its archive index and clip offset after it in the bytecode), wait ("W" and a number), backlog mark
// ("@"), page end ("M"), and anything else a text line (codes expanded, printed as the page's next line).
// The first character selects the kind, upper or lower case alike.
//
// At a page end: a kept text speed goes back, g_WaitState returns to 0, the backlog entry gets the
// speaker and face, and the text layers are uploaded.  A page that printed no line goes straight on.
// Otherwise the instruction remembers its item count and next item, the backlog ring advances, and
// then: nothing waits while fast-forward holds (or in an extras scene replay that hides unvoiced text);
// auto mode waits its computed time and goes on while auto mode lasts; otherwise the walk stops and the
// machine suspends until a click resumes it at the next item.  Items after a page end belong to the
// next page.  When the items of a message's first page run out without a page end the same
// bookkeeping runs but nothing waits (a page end instruction can follow to wait); a later page whose
// items run out ends as at an "M" item.
//
// Items are untrusted: a speaker number outside 0..255 or a fifth text line on one page stops the
// machine with a message before the instruction has done anything (the whole instruction, or the rest
// of a resumed one, is checked first).
#pragma once

#include <cstdint>
#include <string>

namespace tsumugi {

// ---- Per-game message instruction state (reset by ResetMessageItems) ----
extern uint16_t g_PendingItemCount;  // item count of the suspended message instruction
extern uint16_t g_PendingItemIndex;  // and the index of the item it resumes at
extern uint8_t g_MessageVoiced;      // the current message has a voice item
extern uint32_t g_MessageOffset;     // image offset of the current message instruction

struct MessageWalk {
    uint32_t position = 0;  // image offset of the next item
    uint16_t count = 0;
    uint16_t index = 0;  // of the next item
    std::string fault;   // why the walk stopped the machine
};

enum class MessageStep { Finished, WaitForClick, Fault };

// The start of a message instruction (not of a resumed one): clears the page, starts the backlog entry
// and appends the page state to the rewind history (or moves a running rewind on).
void BeginMessage(uint32_t offset, uint16_t count);
// Checks the items from walk.position on without acting on them; false with walk.fault set.
bool CheckMessageItems(MessageWalk& walk);
// Walks the items until the instruction ends or a page waits for a click.  The caller checks them first
// (CheckMessageItems); an item that cannot be decoded still stops the walk with walk.fault set.
MessageStep RunMessageItems(MessageWalk& walk);
// The page end of the page end instruction: the same bookkeeping, then the wait as for an "M" item.
// Returns true when the script goes on, false when it waits for the player.
bool PageEndInstruction();
// The choice-text instructions and the rewind set what a resumed message instruction continues with.
void SetPendingMessageItems(uint16_t count, uint16_t index);

void ResetMessageItems();

}  // namespace tsumugi
