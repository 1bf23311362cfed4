// The widget screens' descriptor tables from the input: up to 40 rows of rectangle, the two source
// rectangles and kind, radio groups of any size and first item (the tables may be of different lengths),
// then pointer and value operations on the screen built from them.  Every hit must be an enabled,
// non-empty item holding the point, and every value must stay inside its kind's range.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screens/WidgetScreen.h"

namespace {

// Walks the input once from the front. Once the input runs out, every read yields zero instead of
// failing, so the tables are always filled to their chosen lengths, and the operation loop stops
// only when More turns false.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> data) : m_data(data) {}
    bool More() const { return m_at < m_data.size(); }
    uint8_t Byte() { return More() ? m_data[m_at++] : 0; }
    // Two bytes, low byte first, sign-extended through int16_t. For example, 0xFE then 0xFF gives
    // -2, so negative coordinates reach the screen.
    int32_t Short() {
        const uint16_t low = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(low | Byte() << 8));
    }
    tsumugi::WidgetRect Rect() { return {Short(), Short(), Short(), Short()}; }

  private:
    std::span<const uint8_t> m_data;
    size_t m_at = 0;
};

class Screen final : public tsumugi::WidgetScreen {
  public:
    Screen() : WidgetScreen("fuzz") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tsumugi;
    Reader in(std::span<const uint8_t>(data, size));
    // rows is 0 to 40. The rect and source tables get 0 to rows entries and the group table 0 to
    // rows+1, so they may be shorter or longer than the kinds table, which always has rows
    // entries. For example, the bytes 45 then 7 give 4 rows and 2 rects.
    const size_t rows = in.Byte() % 41;
    std::vector<WidgetRect> rects(in.Byte() % (rows + 1));
    std::vector<WidgetSource> sources(in.Byte() % (rows + 1));
    std::vector<int32_t> kinds(rows);
    std::vector<WidgetGroup> groups(in.Byte() % (rows + 2));
    for (auto& r : rects)
        r = in.Rect();
    for (auto& s : sources)
        s = {in.Rect(), in.Rect()};
    for (auto& k : kinds)
        k = static_cast<int8_t>(in.Byte());
    for (auto& g : groups)
        g = {static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())};

    Screen screen;
    screen.BuildItems("SHEET", rects, sources, kinds, groups);
    // BuildItems must give one item per kind, whatever the lengths of the other tables.
    if (screen.Count() != static_cast<int>(rows)) __builtin_trap();
    // Each operation takes six bytes: op, x (two), y (two) and index. A short tail still runs one
    // operation with zeros for the missing bytes.
    while (in.More()) {
        const uint8_t op = in.Byte();
        const int x = in.Short();
        const int y = in.Short();
        // Signed, so index is -128 to 127, which reaches negative and too-large item numbers.
        const int index = static_cast<int8_t>(in.Byte());
        switch (op % 7) {
            case 0: {
                const int hit = screen.HitTest(x, y);
                if (hit < -1 || hit >= screen.Count()) __builtin_trap();
                if (hit >= 0) {
                    const WidgetItem& item = screen.Item(hit);
                    if (!item.enabled || !item.rect.Contains(x, y) || item.kind == WidgetKind::Empty)
                        __builtin_trap();
                }
                break;
            }
            case 1:
                screen.Hover(x, y);
                break;
            case 2:
                screen.Press(x, y);
                break;
            case 3: {
                const int picked = screen.Click(x, y);
                if (picked < -1 || picked >= screen.Count()) __builtin_trap();
                break;
            }
            case 4:
                screen.SetItemValue(index, x);
                break;
            case 5:
                screen.EnableItem(index, (y & 1) != 0);
                break;
            default:
                screen.SetSliderRange(index, x);
                break;
        }
        // Checked after every operation, so a value left out of range by any earlier call is
        // caught.
        for (int i = 0; i < screen.Count(); ++i) {
            const WidgetItem& item = screen.Item(i);
            const bool slider = item.kind == WidgetKind::Slider16 || item.kind == WidgetKind::Slider24;
            if (slider && item.range >= 0 && (item.value < 0 || item.value > item.range)) __builtin_trap();
            if (item.highlight < 0 || item.highlight > 4) __builtin_trap();
            screen.StateOf(i);
        }
        // Both one past the end and -1 must read as -1.
        if (screen.GetItemValue(screen.Count()) != -1 || screen.GetItemValue(-1) != -1) __builtin_trap();
    }
    return 0;
}
