#include "screens/BacklogPage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <span>

#include "core/OperandDecoder.h"
#include "core/ScriptState.h"
#include "text/GlyphPen.h"
#include "text/SpeakerName.h"
#include "text/TextCodes.h"

namespace tsumugi {
namespace {

constexpr uint16_t kMessageInstruction = 81;

char KindOf(std::span<const uint8_t> text) {
    return text.empty() ? '\0' : static_cast<char>(std::toupper(text[0]));
}

std::string AsString(std::span<const uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Where(uint32_t offset, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, "offset 0x%08x %s", offset, what);
    return text;
}

// The name of a speaker name code: the definition's item of that number, else (for the alternative
// and special names of speakers 1 to 3) the speaker's own name.
std::string NameOfCode(uint8_t code) {
    std::string name = SpeakerNameText(code, 0);
    if (!name.empty()) return name;
    int base = -1;
    if (code == 49 || code == 50) base = 1;
    if (code >= 51 && code <= 53) base = code - 50;
    if (code >= 126 && code <= 128) base = code - 125;
    return base > 0 ? SpeakerNameText(base, 0) : std::string();
}

// The texts of a choice entry: `count` strings one after another from `offset`, each ending inside the
// image.  False when one does not.
bool ReadChoiceTexts(uint32_t offset, int count, std::vector<std::string>& out) {
    const std::vector<uint8_t>& image = g_ScenarioImage;
    size_t at = offset;
    for (int i = 0; i < count; ++i) {
        const auto nul = std::find(image.begin() + static_cast<std::ptrdiff_t>(at), image.end(), 0);
        if (nul == image.end()) return false;
        out.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at), nul);
        at = static_cast<size_t>(nul - image.begin()) + 1;
        if (at >= image.size() && i + 1 < count) return false;
    }
    return true;
}

BacklogPage ChoicePage(const BacklogEntry& entry) {
    BacklogPage page;
    std::vector<std::string> texts;
    if (!ReadChoiceTexts(entry.offset, entry.lineCount, texts)) {
        page.problem = Where(entry.offset, "holds no choice texts inside the scenario image");
        return page;
    }
    if (entry.choice != kBacklogChoicePending && entry.choice >= 1 && entry.choice <= texts.size()) {
        page.lines.push_back(CutLine(texts[entry.choice - 1u], kBacklogLineBytes));
    } else {
        for (size_t i = 0; i < texts.size() && i < kBacklogPageLines; ++i)
            page.lines.push_back(CutLine(texts[i], kBacklogLineBytes));
    }
    page.empty = false;
    return page;
}

}  // namespace

std::string CutLine(std::string_view line, size_t bytes) {
    size_t end = 0;
    while (end < line.size()) {
        const size_t length = static_cast<size_t>(CodeLength(static_cast<uint8_t>(line[end])));
        if (end + length > bytes || end + length > line.size()) break;
        end += length;
    }
    return std::string(line.substr(0, end));
}

BacklogPage ReadBacklogPage(const BacklogEntry& entry) {
    BacklogPage page;
    if (entry.offset == 0) return page;
    if (entry.offset >= g_ScenarioImage.size()) {
        page.problem = Where(entry.offset, "is outside the scenario image");
        return page;
    }
    if (entry.choice != 0) return ChoicePage(entry);

    const std::span<const uint8_t> image(g_ScenarioImage);
    const DecodeResult decoded = DecodeInstruction(image, entry.offset);
    if (!decoded.Ok() || decoded.instruction->opcode != kMessageInstruction ||
        decoded.instruction->operands.empty()) {
        page.problem = Where(entry.offset, "holds no message instruction");
        return page;
    }
    const DecodedInstruction& ins = *decoded.instruction;
    const uint32_t count = ins.operands[0].value;
    std::vector<MessageItem> items;
    size_t position = ins.operands.size() > 1 ? ins.operands[1].offset : ins.End();
    for (uint32_t i = 0; i < count; ++i) {
        const MessageItemResult r = DecodeMessageItem(image, position);
        if (!r.Ok()) {
            page.problem = Where(entry.offset, "holds a message whose items run off the image");
            return page;
        }
        items.push_back(*r.item);
        position = r.item->offset + r.item->length;
    }

    // The page's items: from its backlog mark to the next page end, or back from the page end it
    // finished at to the page end before it.
    size_t first = 0;
    size_t last = std::min<size_t>(entry.itemIndex, items.size());
    if (last < items.size() && KindOf(items[last].text) == '@') {
        first = last;
        last = first + 1;
        while (last < items.size() && KindOf(items[last].text) != 'M')
            ++last;
    } else {
        for (size_t i = last; i > 0; --i) {
            if (KindOf(items[i - 1].text) == 'M') {
                first = i;
                break;
            }
        }
    }
    for (size_t i = first; i < last; ++i) {
        const MessageItem& item = items[i];
        switch (KindOf(item.text)) {
            case 'V':
                page.voice =
                    BacklogVoice{AsString(item.text), item.archive, static_cast<uint32_t>(item.clipOffset)};
                break;
            case 'N':
            case 'W':
            case '@':
                break;
            case '\0':
                i = last;  // an empty item ends the page's text
                break;
            default:
                if (page.lines.size() < std::min<size_t>(entry.lineCount, kBacklogPageLines))
                    page.lines.push_back(CutLine(ExpandTextCodes(AsString(item.text)), kBacklogLineBytes));
                break;
        }
    }
    // The entry's own voice fields say whether the page was voiced (a mark may start after the item).
    if (entry.voiceNumber == kBacklogNoVoice) {
        page.voice.reset();
    } else if (!page.voice) {
        // The item's text only carries the voice character code (its third and fourth characters).
        std::string item = "V0";
        item += static_cast<char>(entry.voiceCode[0] ? entry.voiceCode[0] : '0');
        item += static_cast<char>(entry.voiceCode[1] ? entry.voiceCode[1] : '0');
        page.voice = BacklogVoice{item, entry.voiceNumber, entry.voiceClip};
    }
    page.speaker = NameOfCode(entry.speakerCode);
    page.empty = false;
    return page;
}

}  // namespace tsumugi
