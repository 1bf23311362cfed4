/*
 * Globals for the choice labels, their count and their enable flags, with helpers that zero the
 * labels, fill one slot or reset all three.
 */
#include "text/ChoiceTexts.h"

#include <algorithm>

namespace tsumugi {

std::array<std::array<char, kChoiceTextBytes>, kChoiceItemCount> g_ChoiceTexts{};
int32_t g_ChoiceCount = 0;
std::array<uint8_t, kChoiceItemCount> g_ChoiceEnabled{};

void ClearChoiceTexts() {
    for (auto& text : g_ChoiceTexts)
        text.fill(0);
}

void SetChoiceText(int i, std::span<const uint8_t> text) {
    if (i < 0 || i >= kChoiceItemCount) return;
    auto& slot = g_ChoiceTexts[static_cast<size_t>(i)];
    slot.fill(0);
    // At most 95 bytes are copied, so the slot, zeroed just before, always keeps its final NUL; a
    // 120-byte label keeps its first 95.
    const size_t length = std::min(text.size(), static_cast<size_t>(kChoiceTextBytes - 1));
    std::copy_n(text.begin(), length, slot.begin());
}

void ResetChoiceTexts() {
    ClearChoiceTexts();
    g_ChoiceCount = 0;
    g_ChoiceEnabled.fill(0);
}

}  // namespace tsumugi
