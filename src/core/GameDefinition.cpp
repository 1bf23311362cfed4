#include "core/GameDefinition.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/ShiftJis.h"
#include "core/PackedReader.h"

namespace tsumugi {

namespace {

// Every table sized to its room from the start, so item lookups are in range before any load.
DefinitionTables MakeEmptyTables() {
    DefinitionTables tables;
    for (int s = 0; s <= kDefinitionSectionCount; ++s) {
        tables.items[s].assign(static_cast<size_t>(kDefinitionSectionRoom[s]), std::string());
    }
    return tables;
}

}  // namespace

GameDefinition g_GameDef;
DefinitionTables g_DefTables = MakeEmptyTables();
int32_t g_EventPictureCount = 0;
int32_t g_GlobalFlagPart2Length = 0;
std::array<int32_t, 6> g_SavedLayout = {-1, -1, -1, -1, -1, -1};

// "メニュー用ファイルのオープンに失敗しました！" in code page 932.
const char* const kGameDefinitionOpenFailedMessage =
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x97\x70\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x83\x49\x81\x5b"
    "\x83\x76\x83\x93\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x49";

namespace {

// The delimiters this file scans for (',' ';' ' ' '\t') are all below 0x40, the lowest second byte of
// a two-byte Shift-JIS character, so a byte-wise scan never splits a character and never needs to
// step over one (which could carry it past the end of the text on a stray lead byte).
constexpr size_t kRecordFields = 20;
constexpr size_t kCommentFields = 17;  // fields 1..17 may carry a ";" comment, 18..20 may not
constexpr size_t kSaveNameBuffer = 260;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Hands out the comma-separated elements one at a time, without holding a list of them: a text of
// nothing but commas would otherwise cost 16 bytes of bookkeeping per byte of text.
class ElementSplitter {
  public:
    explicit ElementSplitter(std::string_view text) : m_text(text) { m_pos = SkipBlanks(0); }

    std::optional<std::string_view> Next() {
        if (m_done) return std::nullopt;
        const size_t start = m_pos;
        const size_t comma = m_text.find(',', start);
        if (comma == std::string_view::npos) {
            m_done = true;
            return m_text.substr(start);
        }
        m_pos = SkipBlanks(comma + 1);
        return m_text.substr(start, comma - start);
    }

  private:
    size_t SkipBlanks(size_t pos) const {
        while (pos < m_text.size() && IsBlank(m_text[pos]))
            ++pos;
        return pos;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_done = false;
};

// Cuts the element at a ";" and removes the blanks before it.
std::string_view StripComment(std::string_view element) {
    const size_t semicolon = element.find(';');
    if (semicolon == std::string_view::npos) return element;
    element = element.substr(0, semicolon);
    while (!element.empty() && IsBlank(element.back()))
        element.remove_suffix(1);
    return element;
}

// C atoi: leading white space, an optional sign, decimal digits up to the first other byte.  Values
// beyond 32 bits are held at the nearest limit instead of overflowing.
int32_t ParseNumber(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size() && (s[pos] == ' ' || (s[pos] >= '\t' && s[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    int64_t value = 0;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        value = value * 10 + (s[pos] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// The longest prefix that fits a C string buffer of `buffer` bytes without splitting a character.
std::string FitBuffer(std::string_view s, size_t buffer) {
    size_t end = 0;
    while (end < s.size()) {
        const size_t width =
            platform::IsSjisLeadByte(static_cast<uint8_t>(s[end])) && end + 1 < s.size() ? 2 : 1;
        if (end + width > buffer - 1) break;
        end += width;
    }
    return std::string(s.substr(0, end));
}

constexpr std::pair<std::string_view, DefinitionSection> kSectionMarkers[] = {
    {"//OmakeMenuStr", DefinitionSection::OmakeMenu}, {"//HSinMenuStr", DefinitionSection::HSinMenu},
    {"//EndingStr", DefinitionSection::Ending},       {"//BGMMenuStr", DefinitionSection::BgmMenu},
    {"//VCharMenuStr", DefinitionSection::VCharMenu}, {"//VoiceMenuStr", DefinitionSection::VoiceMenu},
    {"//NameStr", DefinitionSection::Name},           {"//ChkNameStr", DefinitionSection::ChkName},
    {"//SaveLoadStr", DefinitionSection::SaveLoad},
};
constexpr std::string_view kRecordMarker = "//SinNo";
constexpr std::string_view kEndMarker = "//END";
// Length of the global-flag part of the flag file, set when the ending section closes.
constexpr int32_t kGlobalFlagPart2Bytes = 86;

std::optional<int> SectionOfMarker(std::string_view element) {
    for (const auto& [marker, section] : kSectionMarkers) {
        if (element == marker) return static_cast<int>(section);
    }
    return std::nullopt;
}

// Reads the 20 fields after "//SinNo"; fields missing at the end of the text stay empty or 0.
void ReadRecord(ElementSplitter& elements) {
    std::array<std::string_view, kRecordFields> field{};
    for (size_t k = 0; k < kRecordFields; ++k) {
        auto element = elements.Next();
        if (!element) break;
        field[k] = k < kCommentFields ? StripComment(*element) : *element;
    }
    GameDefinition& def = g_GameDef;
    def.m_sinNo = ParseNumber(field[0]);
    def.m_title = field[1];
    def.m_dataName = field[2];
    def.m_scenarioFile = field[3];
    def.m_mutexName = field[4];
    def.m_otherMutexName = field[5];
    def.m_settingsName = field[6];
    def.m_saveId = field[7];
    def.m_saveIdLength = ParseNumber(field[8]);
    def.m_saveFileSize = ParseNumber(field[9]);
    def.m_soundPrefix = field[10];
    def.m_sysVoicePrefix = field[11];
    // Save files keep these names in 260-byte buffers; a longer name is cut, never overrun.
    def.m_saveName1 = FitBuffer(field[12], kSaveNameBuffer);
    def.m_saveName2 = FitBuffer(field[13], kSaveNameBuffer);
    def.m_msgLeft = ParseNumber(field[14]);
    def.m_msgTop = ParseNumber(field[15]);
    def.m_msgWidth = ParseNumber(field[16]);
    def.m_msgHeight = ParseNumber(field[17]);
    def.m_textRight = ParseNumber(field[18]);
    def.m_textBottom = ParseNumber(field[19]);
    g_SavedLayout.fill(-1);
}

}  // namespace

void ResetGameDefinition() {
    g_GameDef = GameDefinition{};
    g_DefTables = MakeEmptyTables();
    g_EventPictureCount = 0;
    g_GlobalFlagPart2Length = 0;
    g_SavedLayout.fill(-1);
}

void ParseGameDefinitionText(std::string_view text) {
    ResetGameDefinition();
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    // i counts elements the way the section tables are numbered: it starts at −1, every element
    // (the whole record counting as one) advances it, and "//END" sets it to −2, so a marker right
    // after an "//END" makes its first item number 0.
    int64_t i = -1;
    int section = 0;
    ElementSplitter elements(text);
    while (auto element = elements.Next()) {
        if (*element == kRecordMarker) {
            ReadRecord(elements);
        } else if (auto marker = SectionOfMarker(*element)) {
            section = *marker;
        } else if (*element == kEndMarker) {
            if (section >= 1 && section <= static_cast<int>(DefinitionSection::ChkName)) {
                const int64_t room = kDefinitionSectionRoom[section];
                g_DefTables.counts[section] = static_cast<int32_t>(std::clamp<int64_t>(i, 0, room));
                if (section == static_cast<int>(DefinitionSection::Ending)) {
                    g_GlobalFlagPart2Length = kGlobalFlagPart2Bytes;
                }
            }
            i = -2;
        } else if (section != 0 && i >= 0 && i < kDefinitionSectionRoom[section]) {
            g_DefTables.items[section][static_cast<size_t>(i)] = *element;
        }
        ++i;
    }
    g_EventPictureCount = g_DefTables.counts[static_cast<int>(DefinitionSection::ChkName)];
}

GameDefinitionResult LoadGameDefinition() {
    ResetGameDefinition();
    const auto size = platform::fs::FileSize(kGameDefinitionFileName);
    if (!size) return GameDefinitionResult::Missing;
    if (*size > kMaxGameDefinitionFileBytes) return GameDefinitionResult::Damaged;
    std::vector<uint8_t> file;
    if (!platform::fs::ReadFile(kGameDefinitionFileName, file, kMaxGameDefinitionFileBytes)) {
        return GameDefinitionResult::Missing;
    }
    std::vector<uint8_t> text;
    if (UnpackPackedFile(file, text, kMaxGameDefinitionTextBytes) != PackedFileStatus::Ok) {
        return GameDefinitionResult::Damaged;
    }
    ParseGameDefinitionText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (g_GameDef.m_settingsName.empty()) {
        // An empty text (size word 0) or one without its record: every later step would fail on a name
        // the definition never gave, with a message about the wrong file.
        ResetGameDefinition();
        return GameDefinitionResult::Damaged;
    }
    return GameDefinitionResult::Ok;
}

}  // namespace tsumugi
