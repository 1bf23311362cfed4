// The scenario instruction set as data: for every opcode number 1..238 whether it is defined, its
// mnemonic, its operands in encoding order and whether (and where) it suspends the script machine.
// This table is the one description of operand layouts; the engine's dispatcher, the static decoder,
// the assembler, the disassembler and the audit all read it, so they cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tsumugi {

// Operand letters of a layout string, in encoding order:
//   w  word (16-bit)                      d  dword (32-bit)
//   s  NUL-terminated string              c  condition: the run of words with bit 15 set
//   v  word holding a variable index      x  value word: bit 15 set = variable (x & 0x7FFF), else constant
//   t  dword jump or call target (an image offset)
// Compound letters, each covering several operands:
//   T  word n, then n targets (the computed jump table)
//   L  word n, then n strings (the choice text lists)
//   M  word n, then n message items; an item whose first byte is 'V' or 'v' (a voice item) is followed by
//      a word (voice archive index) and a dword (clip offset)
//   E  the ending-roll picture fields chosen by the word before it: for 255 a string and a word
//      (read and ignored), otherwise a string and two words
// A '|' splits the operands read when the instruction first runs from those read by the run that
// completes it; an instruction that does not suspend reads both parts at once.
inline constexpr std::string_view kOperandLetters = "wdscvxtTLME";
inline constexpr char kCompletionSplit = '|';

// The message instruction, whose items are read one at a time.
inline constexpr uint16_t kMessageOpcode = 81;
// Message items that carry a voice are followed by these operand bytes (word archive, dword offset).
inline constexpr size_t kVoiceItemOperandBytes = 6;
constexpr bool IsVoiceItemLead(uint8_t firstByte) {
    return firstByte == 'V' || firstByte == 'v';
}

// The index word of the ending-picture instruction that selects the short (clearing) form.
inline constexpr uint16_t kEndingPictureClearIndex = 255;

// How a dispatcher reads an instruction: on a fresh fetch it reads the letters before '|' and runs the
// first part; if the instruction suspends, g_Pc is left on the first completion operand, and the run that
// completes it (g_PendingOpcode set, nothing fetched) reads the letters after '|'. An instruction that
// does not suspend this time reads the letters after '|' at once. The message instruction (PerPage) reads
// its count, then its items one by one; at a page-end item it suspends with g_Pc on the next item and
// the item count and index kept, and resumes there.
enum class Suspension : uint8_t {
    None,       // runs to its end inside the loop
    Always,     // stores itself as pending and leaves the loop on its first run
    Sometimes,  // suspends only in some situations (see the table comment); otherwise completes at once
    PerPage,    // the message instruction: leaves the loop after each page-end item, resumes at the next item
};

struct OpcodeInfo {
    uint16_t number = 0;
    std::string_view mnemonic;  // empty for an undefined number
    std::string_view layout;    // operand letters, see above
    Suspension suspension = Suspension::None;

    constexpr bool Defined() const { return !mnemonic.empty(); }
    // Number of layout letters (compound letters count once).
    constexpr size_t LetterCount() const {
        size_t n = 0;
        for (char c : layout)
            n += (c != kCompletionSplit);
        return n;
    }
    // Letters read by the first run: those before '|', or all of them.
    constexpr size_t FirstRunLetterCount() const {
        const size_t bar = layout.find(kCompletionSplit);
        return bar == std::string_view::npos ? layout.size() : bar;
    }
    // Layout letter i (0-based, '|' skipped).
    constexpr char Letter(size_t i) const {
        for (char c : layout) {
            if (c == kCompletionSplit) continue;
            if (i-- == 0) return c;
        }
        return '\0';
    }
};

namespace detail {
inline constexpr auto kNo = Suspension::None;
inline constexpr auto kAlways = Suspension::Always;
inline constexpr auto kSometimes = Suspension::Sometimes;
inline constexpr auto kPerPage = Suspension::PerPage;
constexpr OpcodeInfo Undefined(uint16_t n) {
    return OpcodeInfo{n, {}, {}, Suspension::None};
}
}  // namespace detail

inline constexpr uint16_t kFirstOpcode = 1;
inline constexpr uint16_t kLastOpcode = 238;

// Indexed by opcode number; entry 0 is a placeholder for "no opcode".
// Suspension notes: 5 suspends (before reading anything) only where the movie needs the display switched,
// 70 only when the save file opens, 93 only when not fast-forwarding; 106 waits inline instead of
// suspending when the previous panel was answered with 3. Rewinding changes what some instructions do
// (66 skips its words, 112/113/205/206 read their words and take the answer from the history, 161/162
// take k from the history) but never how many bytes they occupy, so a static decode stays aligned.
// clang-format off
inline constexpr std::array<OpcodeInfo, kLastOpcode + 1> kOpcodeTable = {{
    detail::Undefined(0),
    {1,   "blankout",      "w",             detail::kNo},       // 1 close + black, 2 clear + close
    detail::Undefined(2),
    detail::Undefined(3),
    detail::Undefined(4),
    {5,   "movie",         "|swww",         detail::kSometimes}, // file, two ignored words, skip operand
    {6,   "backlogreset",  "",              detail::kNo},
    {7,   "backlog",       "w",             detail::kNo},       // recording on/off
    {8,   "nop8",          "www",           detail::kNo},
    {9,   "cdwait",        "wv",            detail::kNo},       // key, result
    {10,  "nop10",         "w",             detail::kNo},
    {11,  "anim",          "w",             detail::kNo},       // unimplemented animation
    {12,  "nogallerypic",  "v",             detail::kNo},
    {13,  "rewindclear",   "",              detail::kNo},
    {14,  "rewindcolor",   "wwwwww",        detail::kNo},       // text r, g, b, shadow r, g, b
    {15,  "settings",      "",              detail::kAlways},
    {16,  "cutin",         "sw",            detail::kNo},       // name, kind
    {17,  "cutinat",       "swww",          detail::kNo},       // name, kind, y, height
    {18,  "movieclear",    "",              detail::kNo},
    {19,  "getesc",        "v",             detail::kNo},
    {20,  "replaymode",    "w",             detail::kNo},
    {21,  "nop21",         "w",             detail::kNo},
    {22,  "bgm",           "www",           detail::kNo},       // track, loops, wait
    {23,  "bgmwait",       "w",             detail::kNo},       // key
    {24,  "bgmquickin",    "www",           detail::kNo},
    {25,  "bgmquickout",   "",              detail::kNo},
    {26,  "bgmfadein",     "wwww",          detail::kNo},       // track, loops, wait, duration
    {27,  "bgmfadeout",    "w",             detail::kNo},       // duration
    {28,  "bgmcross",      "wwwww",         detail::kNo},       // track, loops, wait, out, in
    {29,  "overlap",       "w",             detail::kNo},
    detail::Undefined(30),
    detail::Undefined(31),
    {32,  "quit",          "",              detail::kAlways},
    {33,  "crossfade",     "wwwwwwv",       detail::kNo},       // from1, to1, from2, to2, duration, wait kind, result
    {34,  "blackfade",     "wwwwwww",       detail::kNo},       // only the fifth word (duration) is used
    {35,  "gamestarted",   "w",             detail::kNo},
    {36,  "nop36",         "wwwwww",        detail::kNo},
    {37,  "font",          "www",           detail::kNo},       // kind, height, weight
    {38,  "preload",       "sswwww",        detail::kNo},       // background, picture, duration, wait kind, 2 unused
    {39,  "msgno",         "w",             detail::kNo},
    detail::Undefined(40),
    {41,  "restart",       "w",             detail::kNo},       // start mode; leaves the loop
    {42,  "call",          "t",             detail::kNo},
    {43,  "jump",          "t",             detail::kNo},
    {44,  "bg",            "sddwwwwv",      detail::kNo},       // name, x, y, a, b, duration, wait kind, result
    {45,  "bgdim",         "sddwwwwv",      detail::kNo},
    {46,  "arrange",       "swwww",         detail::kNo},       // operands unused
    {47,  "bgfade",        "swwv",          detail::kNo},       // name, duration, wait kind, result
    {48,  "bgch",          "sswwv",         detail::kNo},       // background, character, duration, wait kind, result
    {49,  "bgfade2",       "swwv",          detail::kNo},
    {50,  "bgch2",         "sswwv",         detail::kNo},
    {51,  "bgwipe",        "sswwwww",       detail::kNo},       // background, mask, duration, wait kind, band, steps, unused
    {52,  "runcrossfade",  "swwwwwwwwv",    detail::kNo},       // unused s and 6 w, duration, unused w, result
    {53,  "scene",         "sssswwwwwv",    detail::kNo},       // 3 names, background, 3 priorities, duration, kind, result
    {54,  "ch",            "swwv",          detail::kNo},       // character, duration, wait kind, result
    {55,  "bgchshow",      "sswwv",         detail::kNo},
    {56,  "bgnodraw",      "swwwwwwwwv",    detail::kNo},       // background, 8 words, result
    {57,  "prep",          "swwwv",         detail::kNo},       // background, kind, duration, wait kind, result
    {58,  "prepch",        "sswwwv",        detail::kNo},
    {59,  "bgchnodraw",    "sswwwv",        detail::kNo},
    {60,  "prepfields",    "swwwwwwwwwwv",  detail::kNo},       // background, kindRow, kind, 6 fields, duration, wait kind, result
    {61,  "prepchfields",  "sswwwwwwwwwwv", detail::kNo},
    {62,  "transwait",     "wwwwwwwwwwv",   detail::kNo},       // kindRow, kind, 6 fields, duration, wait kind, result
    {63,  "dim",           "w",             detail::kNo},
    {64,  "getflag",       "wv",            detail::kNo},
    {65,  "setflag",       "w",             detail::kNo},
    {66,  "if",            "c",             detail::kNo},       // true: skip the 6-byte jump that follows
    {67,  "jump2",         "t",             detail::kNo},
    {68,  "msgvisit",      "w",             detail::kNo},
    {69,  "visits",        "wv",            detail::kNo},
    {70,  "loadscreen",    "",              detail::kSometimes},
    {71,  "loadallow",     "w",             detail::kNo},
    {72,  "clearpending",  "",              detail::kNo},
    {73,  "nop73",         "ww",            detail::kNo},
    {74,  "startmode",     "wv",            detail::kNo},       // clear, result
    {75,  "menu",          "w",             detail::kNo},
    {76,  "hideallow",     "w",             detail::kNo},
    {77,  "clearpage",     "",              detail::kNo},
    {78,  "texteffectend", "",              detail::kNo},
    {79,  "texteffectend2","",              detail::kNo},
    detail::Undefined(80),
    {81,  "msg",           "M",             detail::kPerPage},
    {82,  "choices",       "L",             detail::kNo},
    {83,  "choicesadd",    "L",             detail::kNo},
    detail::Undefined(84),
    detail::Undefined(85),
    detail::Undefined(86),
    {87,  "bgm2",          "www",           detail::kNo},
    detail::Undefined(88),
    {89,  "bgmoption",     "w",             detail::kNo},
    {90,  "pollclick",     "v",             detail::kNo},
    {91,  "pageend",       "",              detail::kNo},       // may leave the loop, but without a pending opcode
    {92,  "nop92",         "",              detail::kNo},
    {93,  "stoppoint",     "",              detail::kSometimes},
    detail::Undefined(94),
    {95,  "charvoice",     "ww",            detail::kNo},       // index, value
    {96,  "nop96",         "",              detail::kNo},
    {97,  "qsaveflag",     "w",             detail::kNo},
    {98,  "textat",        "wwws",          detail::kNo},       // ignored, x, y, text
    {99,  "random",        "wv",            detail::kNo},
    {100, "nop100",        "",              detail::kNo},
    {101, "saveallow",     "w",             detail::kNo},
    {102, "caption",       "s",             detail::kNo},
    {103, "extras",        "|v",            detail::kAlways},
    {104, "gallery",       "v|v",           detail::kAlways},   // page variable | result
    {105, "gallerynext",   "v",             detail::kNo},
    {106, "panel4",        "|v",            detail::kAlways},
    {107, "getselection",  "v",             detail::kNo},
    {108, "nop108",        "",              detail::kNo},
    {109, "scenes",        "v|v",           detail::kAlways},   // page variable | result
    {110, "title",         "|v",            detail::kAlways},
    {111, "nop111",        "",              detail::kNo},
    {112, "choose",        "wwwwww|v",      detail::kAlways},   // six item words | result
    {113, "choosekeys",    "wwwwww|v",      detail::kAlways},
    {114, "nop114",        "",              detail::kNo},
    detail::Undefined(115),
    {116, "nop116",        "",              detail::kNo},
    {117, "nop117",        "",              detail::kNo},
    {118, "nop118",        "",              detail::kNo},
    {119, "galleryrows",   "wwwww",         detail::kNo},       // page, four row counts
    {120, "bgpos",         "dd",            detail::kNo},
    {121, "stdpos",        "wd",            detail::kNo},       // index 1..5, x
    {122, "barbutton1",    "wwwwww",        detail::kNo},
    {123, "barbutton2",    "wwwwww",        detail::kNo},
    {124, "barbutton3",    "wwwwww",        detail::kNo},
    {125, "barbutton4",    "wwwwww",        detail::kNo},
    {126, "barbutton5",    "wwwwww",        detail::kNo},
    {127, "barbutton6",    "wwwwww",        detail::kNo},
    {128, "barbutton7",    "wwwwww",        detail::kNo},
    {129, "barbutton8",    "wwwwww",        detail::kNo},
    {130, "barbutton9",    "wwwwww",        detail::kNo},
    {131, "barbutton10",   "wwwwww",        detail::kNo},
    {132, "choicelayout",  "wwwwwwww",      detail::kNo},
    detail::Undefined(133),
    {134, "titlelayout",   "sswwwwwww",     detail::kNo},       // backing, sheet, 7 words
    {135, "layout135",     "wwwwwwwwwww",   detail::kNo},       // stored, never read
    {136, "extrasgrid",    "wwwwwwww",      detail::kNo},
    {137, "layout137",     "wwwwww",        detail::kNo},
    {138, "layout138",     "wwwwww",        detail::kNo},
    {139, "layout139",     "wwwwww",        detail::kNo},
    detail::Undefined(140),
    {141, "voicetest",     "wwwd",          detail::kNo},       // character, sample, archive, clip offset
    {142, "nop142",        "w",             detail::kNo},
    {143, "endmode",       "w",             detail::kNo},
    {144, "skipallow",     "w",             detail::kNo},
    {145, "seoption",      "w",             detail::kNo},
    {146, "endroll",       "www",           detail::kNo},       // track, loops, tick
    {147, "endpicture",    "wE",            detail::kNo},       // index, then name/start/end or (255) s, w
    {148, "endcue",        "wwwd",          detail::kNo},       // index, time, archive, clip offset
    {149, "nop149",        "",              detail::kNo},
    {150, "return",        "",              detail::kNo},
    {151, "add",           "vx",            detail::kNo},
    {152, "sub",           "vx",            detail::kNo},
    {153, "nop153",        "",              detail::kNo},
    {154, "div",           "vx",            detail::kNo},
    {155, "mul",           "vx",            detail::kNo},
    {156, "mod",           "vx",            detail::kNo},
    {157, "set",           "vx",            detail::kNo},
    {158, "chance",        "vv",            detail::kNo},
    {159, "maxof",         "vwvv",          detail::kNo},       // first, n, index, max
    {160, "top2",          "vwvv",          detail::kNo},       // first, n, best, second
    {161, "switch",        "vT",            detail::kNo},
    {162, "switch2",       "vT",            detail::kNo},
    {163, "sysvoice",      "wvv",           detail::kNo},       // copy, unused variable, number
    {164, "filter",        "s",             detail::kNo},
    {165, "soundwait",     "www",           detail::kNo},       // mode, a, b
    {166, "randomvoice",   "w",             detail::kNo},
    {167, "random4",       "v",             detail::kNo},
    detail::Undefined(168),
    {169, "voicewait",     "wv",            detail::kNo},
    {170, "voiceoption",   "w",             detail::kNo},
    {171, "vse",           "www",           detail::kNo},       // number, loops, wait
    {172, "vsefadein",     "wwww",          detail::kNo},
    {173, "vsefadeout",    "w",             detail::kNo},
    {174, "vsecross",      "wwwww",         detail::kNo},
    {175, "pause",         "w",             detail::kNo},
    {176, "timedwait",     "wwv",           detail::kNo},       // key, time, result
    {177, "closewindow",   "",              detail::kNo},
    {178, "windowstyle",   "w",             detail::kNo},
    {179, "se",            "www",           detail::kNo},       // number, loops, wait
    {180, "sequeue",       "ww",            detail::kNo},
    {181, "seplayqueue",   "",              detail::kNo},
    {182, "rebuild",       "wwwwwwv",       detail::kNo},
    {183, "white",         "wwwwwwv",       detail::kNo},
    {184, "blacknow",      "",              detail::kNo},
    {185, "shakenow",      "wwww",          detail::kNo},       // wait kind, amplitude, phase ms, total ms
    detail::Undefined(186),
    {187, "shake",         "wwwwwv",        detail::kNo},       // direction, amplitude, phase, total, wait kind, result
    {188, "shakechars",    "wwwwwww",       detail::kNo},
    detail::Undefined(189),
    detail::Undefined(190),
    detail::Undefined(191),
    {192, "pan",           "w",             detail::kNo},
    {193, "bgplain",       "sw",            detail::kNo},
    {194, "bgchplain",     "ssw",           detail::kNo},
    {195, "black",         "w",             detail::kNo},
    {196, "bgnow",         "s",             detail::kNo},
    {197, "bgblur",        "swwww",         detail::kNo},       // name, kind, size, passes, duration
    {198, "bgblurrect",    "swwwwwwww",     detail::kNo},       // name, kind, size, passes, x, y, w, h, duration
    {199, "bgfade0",       "sw",            detail::kNo},
    {200, "bgch0",         "ssw",           detail::kNo},
    {201, "chnow",         "s",             detail::kNo},
    {202, "bgchnow",       "ss",            detail::kNo},
    {203, "prep0",         "sw",            detail::kNo},
    {204, "prepch0",       "ssw",           detail::kNo},
    {205, "chooseall",     "|v",            detail::kAlways},
    {206, "choosefont",    "w|v",           detail::kAlways},
    {207, "move1",         "swwww",         detail::kNo},       // name, from, to, duration, arrange
    {208, "move2",         "swwswwww",      detail::kNo},
    {209, "move3",         "swwswwswwww",   detail::kNo},
    {210, "movefade1",     "swwww",         detail::kNo},
    {211, "movefade2",     "swwswwww",      detail::kNo},
    {212, "movefade3",     "swwswwswwww",   detail::kNo},
    {213, "enter1",        "swww",          detail::kNo},       // name, from, duration, arrange
    {214, "enter2",        "swswww",        detail::kNo},
    {215, "enter3",        "swswswww",      detail::kNo},
    {216, "enterfade1",    "swww",          detail::kNo},
    {217, "enterfade2",    "swswww",        detail::kNo},
    {218, "enterfade3",    "swswswww",      detail::kNo},
    {219, "leave1",        "sww",           detail::kNo},       // names, duration, arrange
    {220, "leave2",        "ssww",          detail::kNo},
    {221, "leave3",        "sssww",         detail::kNo},
    {222, "leavefade1",    "sww",           detail::kNo},
    {223, "leavefade2",    "ssww",          detail::kNo},
    {224, "leavefade3",    "sssww",         detail::kNo},
    {225, "bgrebuild",     "sw",            detail::kNo},
    {226, "bgchrebuild",   "ssw",           detail::kNo},
    {227, "whitefade",     "w",             detail::kNo},
    {228, "help",          "",              detail::kNo},
    {229, "website",       "",              detail::kNo},
    {230, "bganim",        "sww",           detail::kNo},       // name, frame count, frames per second
    {231, "battlebegin",   "vv",            detail::kNo},
    {232, "battlestep",    "vvvv",          detail::kNo},
    {233, "battlepanel",   "",              detail::kAlways},
    {234, "gauge",         "w",             detail::kNo},
    {235, "battlestage",   "v",             detail::kNo},
    {236, "damage",        "wwww",          detail::kNo},       // style, d0, d1, d2
    detail::Undefined(237),
    detail::Undefined(238),
}};
// clang-format on

// The entry for a number; numbers outside 1..238 give an undefined entry.
constexpr const OpcodeInfo& GetOpcodeInfo(uint32_t number) {
    return number <= kLastOpcode ? kOpcodeTable[number] : kOpcodeTable[0];
}
constexpr bool IsDefinedOpcode(uint32_t number) {
    return GetOpcodeInfo(number).Defined();
}

// The opcode with this mnemonic (exact, lower case), or nullopt.
std::optional<uint16_t> FindOpcodeByMnemonic(std::string_view mnemonic);

}  // namespace tsumugi
