// The texts of the next choice panel as the choice-text instructions leave them: up to ten labels of
// 96 bytes, how many there are and which of them the digit keys may pick.  The panel itself (built by
// the choice instructions) reads them; the instructions that fill them are the message window's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tsumugi {

constexpr int kChoiceItemCount = 10;
constexpr int kChoiceTextBytes = 96;

// ---- Per-game choice texts (reset by ResetChoiceTexts) ----
extern std::array<std::array<char, kChoiceTextBytes>, kChoiceItemCount> g_ChoiceTexts;  // NUL-terminated
extern int32_t g_ChoiceCount;  // as the scenario gave it (not clamped; the panel keeps room for 10)
extern std::array<uint8_t, kChoiceItemCount> g_ChoiceEnabled;

void ClearChoiceTexts();
// Copies a label into item i (0..9; others are ignored), cut to 95 bytes.
void SetChoiceText(int i, std::span<const uint8_t> text);

void ResetChoiceTexts();

}  // namespace tsumugi
