// The message window in whole engine runs on the headless back-end, in virtual time: pages printed at
// once and wiped in steps, a click during the wipe and the click that advances, skip mode through read
// pages, auto mode's wait, a message without page end, the face by speaker, free-position text and the
// window instructions, bytecode that the message instruction refuses, and reference frames of a printed
// page.  Every scenario's source is quoted in its test; the pictures are small originals
// (support/MessagePictures.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Menu.h"
#include "core/Settings.h"
#include "platform/Trace.h"
#include "support/FrameCheck.h"
#include "support/GameFolder.h"
#include "support/HeadlessRun.h"
#include "support/MessagePictures.h"
#include "support/ScenarioSource.h"
#include "text/GlyphCache.h"

namespace tsumugi::test {
namespace {

using Json = nlohmann::json;
using Settings = std::vector<std::pair<OptionKey, long>>;

struct MessageRun {
    RunResult run;
    GameFolder game;

    std::vector<Json> Events(const std::string& ev) const { return run.Events(ev); }
    // A state dump the input script asked for.
    Json State(const std::string& file) const {
        std::ifstream in(game.PathOf(file));
        return in ? Json::parse(in) : Json();
    }
};

// Runs `source` with the message window's pictures and `settings`; `input` is the input script.
// `prepare` can add files to the game folder before the run.
std::unique_ptr<MessageRun> RunMessages(const std::string& source, const std::string& input,
                                        const Settings& settings = {}, bool traceWipe = false,
                                        const std::function<void(const GameFolder&)>& prepare = {}) {
    auto r = std::make_unique<MessageRun>();
    for (const auto& [key, value] : settings)
        r->game.Setting(key, value);
    r->game.Scenario(AssembleScenario(source));
    r->game.Write();
    WriteMessagePictures(r->game.Path());
    if (prepare) prepare(r->game);
    platform::trace::EnableFamily("wipe", traceWipe);
    RunOptions options;
    options.inputScript = input;
    r->run = RunHeadless(r->game.Path(), options);
    platform::trace::EnableFamily("wipe", false);
    return r;
}

int64_t T(const Json& event) {
    return event["t"].get<int64_t>();
}

std::vector<std::string> Waits(const MessageRun& r) {
    std::vector<std::string> waits;
    for (const auto& e : r.Events("page"))
        waits.push_back(e["wait"]);
    return waits;
}

// 27 two-byte characters: a full line of 27 × 26 = 702 pixels at height 24.
const char kFullLine[] = "いろはにほへとちりぬるをわかよたれそつねならむうゐのお";

// ---------------------------------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    long speed;
};
class PageSpeed : public ::testing::TestWithParam<SpeedCase> {};

// Both cases use one page of two lines: the full 702-pixel line and a 3-character line. At speed
// zero the page appears in the same virtual tick as its first text event. Otherwise each wipe
// event is one step, `speed` milliseconds after the previous one, and each step reveals h + 2 = 26
// more pixels.
TEST_P(PageSpeed, AtSpeedZeroThePageShowsAtOnceOtherwiseItIsWipedInStepsOfHPlus2EveryStep) {
    const long speed = GetParam().speed;
    const std::string source = std::string(R"(
        font    0, 24, 400
        msg     "N0", ")") + kFullLine +
                               R"(", "二行目", "M"
        stoppoint
    )";
    // The last argument turns on the wipe trace, so each step shows up as a "wipe" event. The
    // state dump is taken once the run is idle, with the page waiting.
    auto r = RunMessages(source, "wait idle\nstate end.json\n", {{OptionKey::SPEED, speed}}, true);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto texts = r->Events("text");
    const auto pages = r->Events("page");
    // There is one text event per printed line and one page event for the whole page.
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["wait"], "click");
    const auto wipes = r->Events("wipe");
    if (speed == 0) {
        EXPECT_TRUE(wipes.empty());
        EXPECT_EQ(T(pages[0]), T(texts[0])) << "no virtual time passes";
    } else {
        // Line 0 is 702 pixels wide: ceil((702 + 96) / 26) = 31 steps; line 1 (3 characters, 78
        // pixels): ceil(174 / 26) = 7 steps.
        ASSERT_EQ(wipes.size(), 31u + 7u);
        for (size_t i = 1; i < 31; ++i) {
            EXPECT_EQ(T(wipes[i]) - T(wipes[i - 1]), speed) << "step " << i;
            EXPECT_EQ(wipes[i]["revealed"].get<int>() - wipes[i - 1]["revealed"].get<int>(), 26);
        }
        // The first step already reveals one step's width rather than starting from zero.
        EXPECT_EQ(wipes[0]["revealed"], 26);
        EXPECT_EQ(wipes[0]["width"], 702);
        EXPECT_EQ(wipes[31]["y"], 26) << "line 1 at y = h + 2";
        // Every step of both lines is paid in virtual time. At speed 30 that is 38 × 30 = 1140 ms
        // from the first text to the page event.
        EXPECT_EQ(T(pages[0]) - T(texts[0]), 38 * speed);
    }
    // After the wipe the page is complete but still waiting. Its text is kept, no wipe is pending,
    // the window is shown, and the same opcode is pending that the click tests expect while a page
    // waits.
    const Json state = r->State("end.json");
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["message"]["pageText"][1], "二行目");
    EXPECT_EQ(state["message"]["waitState"], 0);
    EXPECT_EQ(state["message"]["windowShown"], true);
    EXPECT_EQ(state["pendingOpcode"], 81);
}

// Each test name comes from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, PageSpeed, ::testing::Values(SpeedCase{"Zero", 0}, SpeedCase{"Thirty", 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

const char kTwoPages[] = R"(
        font    0, 24, 400
        msg     "N0", "いろはにほへとちりぬるをわかよたれそつねならむうゐのお",
                "一行目の続き", "二行目の続き", "三行目の続き", "M"
        msg     "N0", "次のページ", "M"
        stoppoint
)";

// Page 1 has the 702-pixel line (31 steps) and three 6-character lines of 156 pixels each. Each of
// those takes ceil((156 + 96) / 26) = 10 steps, 61 steps in all. At 30 ms that is about 1830 ms,
// so the click at 1500 ms lands inside the wipe.
TEST(MessageWindow, AClickDuringTheWipeShowsTheRestAtOnceAndTheNextClickAdvances) {
    auto r = RunMessages(
        kTwoPages,
        "wait 1500\nclick 400 300\nwait idle\nstate a.json\nclick 400 300\nwait idle\nstate b.json\n",
        {{OptionKey::SPEED, 30}}, true);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto pages = r->Events("page");
    ASSERT_EQ(pages.size(), 2u);
    // The page event is written when the rest of the page is revealed, which is the moment of the
    // click plus at most one tick.
    EXPECT_LE(T(pages[0]), 1501) << "the rest of the page came at once";
    // Any wipe step later than the click must belong to page 2, so it must come after page 1's
    // page event.
    for (const auto& w : r->Events("wipe")) {
        if (T(w) > 1500) {
            EXPECT_GT(T(w), T(pages[0])) << "no step of page 1 after the click";
        }
    }
    // State a is dumped after the interrupting click. All four lines are present and the page is
    // still waiting.
    const Json a = r->State("a.json");
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["message"]["pageText"], (Json{kFullLine, "一行目の続き", "二行目の続き", "三行目の続き"}));
    EXPECT_EQ(a["message"]["waitState"], 0);
    EXPECT_EQ(a["pendingOpcode"], 81) << "the click that interrupted did not advance";
    // The second click advances; page 2 is wiped at the restored speed.
    const Json b = r->State("b.json");
    ASSERT_FALSE(b.is_null());
    EXPECT_EQ(b["message"]["pageText"][0], "次のページ");
    // Page 2's steps are the wipe events later than page 1's page event. Counting them shows that
    // page 2 is wiped in steps again after the click showed page 1 at once.
    int page2Steps = 0;
    for (const auto& w : r->Events("wipe"))
        page2Steps += T(w) > T(pages[0]) ? 1 : 0;
    EXPECT_EQ(page2Steps, 9) << "5 characters: ceil((130 + 96) / 26) steps";
}

// ---------------------------------------------------------------------------------------------------

struct SkipCase {
    // MIDOKU option value, which decides whether skip mode also runs through unread pages.
    const char* name;
    long midoku;
    // Expected wait kind of each page event in order: pass 1's two pages, pass 2's two pages, then
    // the third page.
    std::vector<std::string> waits;
    std::string modeAtEnd;
};
// Each case runs kReadTwiceScenario and asks for skip mode on the second pass.
class SkipMode : public ::testing::TestWithParam<SkipCase> {};

// Two clicks finish pass 1. The menu command then asks for skip on pass 2's first page, which is
// already read. The third page, 三ページ目, is unread: it waits for a click with MIDOKU 0 and is
// skipped with MIDOKU 1.
TEST_P(SkipMode, RunsThroughReadPagesAndStopsAtUnreadOnesUnlessMidokuAllowsThem) {
    const SkipCase& c = GetParam();
    auto r = RunMessages(kReadTwiceScenario,
                         "wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nmenu 32920\nwait "
                         "1\nwait idle\nstate end.json\n",
                         {{OptionKey::SPEED, 0}, {OptionKey::MIDOKU, c.midoku}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // Pass 1: pages 1 and 2 wait; pass 2: page 1 waits (the skip command comes there), page 2 is read.
    EXPECT_EQ(Waits(*r), c.waits);
    // A mode event is expected when skip is requested and another when it takes effect, in that
    // order.
    const auto modes = r->Events("mode");
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[0]["mode"], "skip requested");
    EXPECT_EQ(modes[1]["mode"], "skip");
    // Both cases end in normal mode.
    const Json state = r->State("end.json");
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["message"]["messageMode"], c.modeAtEnd);
    // The last text printed is the third page, whichever way it was reached.
    EXPECT_EQ(r->Events("text").back()["text"], "三ページ目");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkipMode,
    ::testing::Values(SkipCase{"UnreadStops", 0, {"click", "click", "click", "skip", "click"}, "normal"},
                      SkipCase{
                          "MidokuSkipsUnread", 1, {"click", "click", "click", "skip", "skip"}, "normal"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same menu command given on pass 1's first page, which has not been read yet, is recorded as
// not accepted.
TEST(MessageWindow, TheSkipCommandIsRefusedOnAnUnreadMessage) {
    auto r = RunMessages(kReadTwiceScenario, "wait idle\nmenu 32920\nwait 500\nstate end.json\n",
                         {{OptionKey::SPEED, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto menus = r->Events("menu");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]["accepted"], false);
    // The first page is still shown 500 ms after the refusal, so the skip never started.
    EXPECT_EQ(r->State("end.json")["message"]["pageText"][0], "一ページ目");
}

// ---------------------------------------------------------------------------------------------------

struct AutoCase {
    const char* name;
    // Inserted verbatim between the speaker item and "M", so it may hold several quoted,
    // comma-separated lines.
    std::string text;  // the middle page's lines, as message items
    // Expected auto wait in milliseconds with ASPEED 20.
    uint32_t ms;
};
class AutoMode : public ::testing::TestWithParam<AutoCase> {};

// The first page waits for a click, and the menu command given there starts auto mode. The middle
// page's auto wait is then checked against the byte count of its text.
TEST_P(AutoMode, WaitsTheLongerOfPageBytesTimesAspeedAnd100TimesAspeed) {
    const AutoCase& c = GetParam();
    const std::string source = R"(
        font    0, 24, 400
        msg     "N0", "始め", "M"             ; waits for the click that starts auto mode
        msg     "N0", )" + c.text +
                               R"(, "M"
        msg     "N0", "終わり", "M"
        endmode 0
        stoppoint
    )";
    // ASPEED 20 makes the minimum wait 100 × 20 = 2000 ms.
    auto r = RunMessages(source, "wait idle\nmenu 32927\nwait 1\nwait idle\n",
                         {{OptionKey::SPEED, 0}, {OptionKey::ASPEED, 20}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto pages = r->Events("page");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]["wait"], "click");
    EXPECT_EQ(pages[1]["wait"], "auto");
    EXPECT_EQ(pages[1]["ms"], c.ms);
    // The last page's first line comes after the wait and the machine's 10 ms before the instruction.
    const auto texts = r->Events("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()["text"], "終わり");
    // The gap runs from the middle page's page event to the last page's text. It is the auto wait
    // plus 10 ms, e.g. 2000 + 10 for the short page.
    EXPECT_EQ(T(texts.back()) - T(pages[1]), c.ms + 10);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoMode,
    ::testing::Values(
        // 4 bytes: 100 × 20 ms.
        AutoCase{"ShortPage", R"("短い")", 2000},
        // 54 + 54 + 12 = 120 bytes: 120 × 20 ms.
        AutoCase{
            "LongPage",
            R"("いろはにほへとちりぬるをわかよたれそつねならむうゐのお", "いろはにほへとちりぬるをわかよたれそつねならむうゐのお", "六文字の行だ")",
            2400}),
    [](const auto& info) { return std::string(info.param.name); });

// Auto mode is started on the first page, and the click arrives 500 ms into the second page's 2000
// ms wait.
TEST(MessageWindow, AClickDuringTheAutoWaitEndsAutoModeAndThePageWaits) {
    const char source[] = R"(
        font    0, 24, 400
        msg     "N0", "始め", "M"
        msg     "N0", "待つページ", "M"       ; auto mode waits 2000 ms here; a click comes after 500
        msg     "N0", "次", "M"
        stoppoint
    )";
    auto r = RunMessages(source, "wait idle\nmenu 32927\nwait 500\nclick 400 300\nwait 100\nstate end.json\n",
                         {{OptionKey::SPEED, 0}, {OptionKey::ASPEED, 20}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // After the click the mode is normal, the second page is still shown, and its instruction is
    // pending as in a click wait. The click ended auto mode; it did not advance the page.
    const Json state = r->State("end.json");
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["message"]["messageMode"], "normal");
    EXPECT_EQ(state["message"]["pageText"][0], "待つページ");
    EXPECT_EQ(state["pendingOpcode"], 81);
}

// The auto wait on the second page runs out, and the machine then meets a damaged word. Exactly
// one stop event is expected.
TEST(MessageWindow, AutoModeEndsWhenTheMachineStopsAtAFaultAndWaitsForThePlayer) {
    auto r = RunMessages(R"(
        font    0, 24, 400
        msg     "N0", "始め", "M"
        msg     "N0", "自動", "M"       ; auto mode waits, then goes on into the damaged word
        .word   2
    )",
                         "wait idle\nmenu 32927\nwait 1\nwait idle\nstate end.json\n",
                         {{OptionKey::SPEED, 0}, {OptionKey::ASPEED, 20}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    ASSERT_EQ(r->Events("stop").size(), 1u);
    // Only the first two pages are shown: one waited for a click and the other for auto mode.
    EXPECT_EQ(Waits(*r), (std::vector<std::string>{"click", "auto"}));
    const Json state = r->State("end.json");
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["appState"], 0);
    // The fault also ends auto mode, so the player is left in normal mode.
    EXPECT_EQ(state["message"]["messageMode"], "normal");
}

// ---------------------------------------------------------------------------------------------------

TEST(MessageWindow, AMessageWithoutPageEndDoesNotWait) {
    // The message has no "M" item. It should neither suspend nor wait, and the following set
    // instruction runs.
    auto r = RunMessages(R"(
        font    0, 24, 400
        msg     "N0", "待たない"            ; no "M": the script goes on
        set     v1, 1
        stoppoint
    )",
                         "wait idle\nstate end.json\n", {{OptionKey::SPEED, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // No suspension happens with the opcode that a waiting page leaves pending.
    for (const auto& s : r->Events("suspend"))
        EXPECT_NE(s["opcode"], 81);
    const auto pages = r->Events("page");
    // The one page ends because its items ran out, and it records no wait.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["end"], "items");
    EXPECT_EQ(pages[0]["wait"], "none");
    const Json state = r->State("end.json");
    // v1 = 1 proves that the instruction after the message ran.
    EXPECT_EQ(state["vars"][1], 1);
    EXPECT_EQ(state["pendingOpcode"], 93) << "at the stop point, which cleared the page text";
    EXPECT_EQ(state["message"]["pageText"][0], "");
    EXPECT_EQ(state["message"]["windowShown"], true);
    EXPECT_EQ(state["message"]["waitState"], 0);
}

// The page after an "M" item ends where the items run out as at an "M" item: it waits (a click, or
// auto mode's time) and reaches the backlog; only a message's first page may run out without waiting.
struct LastPageCase {
    const char* name;
    // Input script for the case.
    std::string input;
    std::vector<std::string> waits;  // of 始め, ページ一, ページ二, 次
};
// The second message is "ページ一", then "M", then "ページ二" with no closing "M". Its second page ends
// only because its items run out.
class LastPageOfAMessage : public ::testing::TestWithParam<LastPageCase> {};

TEST_P(LastPageOfAMessage, WaitsAndIsRecordedLikeAPageEndedByAnMItem) {
    const LastPageCase& c = GetParam();
    // "backlog 1" turns on recording, so each page's backlog event can be counted.
    auto r = RunMessages(R"(
        font    0, 24, 400
        backlog 1
        msg     "N0", "始め", "M"
        msg     "N0", "ページ一", "M", "ページ二"
        msg     "N0", "次", "M"
        stoppoint
    )",
                         c.input, {{OptionKey::SPEED, 0}, {OptionKey::ASPEED, 20}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    EXPECT_EQ(Waits(*r), c.waits);
    const auto pages = r->Events("page");
    ASSERT_GE(pages.size(), 3u);
    // The third page event is ページ二. It ended by running out of items and has one line.
    EXPECT_EQ(pages[2]["end"], "items");
    EXPECT_EQ(pages[2]["lines"], 1);
    const auto texts = r->Events("text");
    ASSERT_EQ(texts.back()["text"], "次");
    if (c.waits[2] == "auto") {
        EXPECT_EQ(T(texts.back()) - T(pages[2]), 2000 + 10) << "100 × ASPEED, then the next instruction";
    }
    // two.json is taken while ページ二 waits, in both cases.
    const Json state = r->State("two.json");
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["message"]["pageText"][0], "ページ二") << "page two stays while it waits";
    // A click wait suspends the instruction; auto mode waits inside it.
    EXPECT_EQ(state["pendingOpcode"], c.waits[2] == "click" ? 81 : 0);
    // 始め, ページ一 and ページ二 each reached the backlog before 次 was printed.
    size_t recorded = 0;
    // Backlog events stamped before 次's text are the three earlier pages.
    for (const auto& b : r->Events("backlog"))
        recorded += T(b) < T(texts.back()) ? 1 : 0;
    EXPECT_EQ(recorded, 3u);
}

// Normal needs three clicks: 始め, ページ一, and then the click after two.json releases ページ二. In Auto,
// ページ一 and ページ二 are 8 bytes each, and 8 × 20 = 160 ms is below the 2000 ms minimum. So at 2500 ms
// ページ一's wait is over and ページ二's wait is running.
INSTANTIATE_TEST_SUITE_P(
    Table, LastPageOfAMessage,
    ::testing::Values(LastPageCase{"Normal",
                                   "wait idle\nclick 400 300\nwait idle\nclick 400 300\nwait idle\nstate "
                                   "two.json\nclick 400 300\nwait idle\n",
                                   {"click", "click", "click", "click"}},
                      // Auto mode from 始め on: state two.json is taken during page two's wait.
                      LastPageCase{"Auto",
                                   "wait idle\nmenu 32927\nwait 2500\nstate two.json\nwait idle\n",
                                   {"click", "auto", "auto", "auto"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Speaker 0 is narration and speaker 1 a named speaker; each item is one text event with its own
// kind. Two speaker events are expected, and the second carries the name 葵.
TEST(MessageWindow, NarrationPrintsInTheGothicFaceAndANamedSpeakerInTheMinchoFace) {
    auto r = RunMessages(R"(
        font    0, 24, 400
        msg     "N0", "地の文", "N1", "「台詞」", "M"
        stoppoint
    )",
                         "wait idle\n", {{OptionKey::SPEED, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto texts = r->Events("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]["kind"], 0);
    EXPECT_EQ(texts[1]["kind"], 1);
    EXPECT_EQ(texts[1]["speaker"], 1);
    const auto speakers = r->Events("speaker");
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[1]["name"], "葵");
}

// A message without page end, free-position text, and then three pageend instructions. Each
// pageend waits for a click, and a state is dumped at each: after the free text, after clearpage,
// and after closewindow.
TEST(MessageWindow, FreeTextThenClearingThePageThenClosingTheWindow) {
    auto r = RunMessages(
        R"(
        font        0, 24, 400
        msg         "N0", "頁"                  ; no page end: goes on
        textat      0, 120, 40, "自由な位置"
        pageend                                 ; waits for a click: state a
        clearpage
        pageend                                 ; state b
        closewindow
        pageend                                 ; state c
        stoppoint
    )",
        "wait idle\nstate a.json\nclick 1 1\nwait idle\nstate b.json\nclick 1 1\nwait idle\nstate c.json\n",
        {{OptionKey::SPEED, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const Json a = r->State("a.json"), b = r->State("b.json"), c = r->State("c.json");
    // All three dumps must exist before any of them is indexed.
    ASSERT_FALSE(a.is_null() || b.is_null() || c.is_null());
    EXPECT_EQ(a["message"]["pageText"][0], "頁");
    EXPECT_EQ(a["message"]["freeText"], "自由な位置");
    EXPECT_EQ(a["message"]["freeTextPos"], (Json{120, 40}));
    // clearpage empties both the page text and the free text but leaves the window shown. Only
    // closewindow hides it.
    EXPECT_EQ(b["message"]["pageText"][0], "");
    EXPECT_EQ(b["message"]["freeText"], "");
    EXPECT_EQ(b["message"]["windowShown"], true);
    EXPECT_EQ(c["message"]["windowShown"], false);
    const auto pages = r->Events("page");
    // There are four page events: the message's own page and one for each pageend. pageend's page
    // ends by the instruction and waits for a click.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[1]["end"], "instruction");
    EXPECT_EQ(pages[1]["wait"], "click");
}

// A game's font cache file is used from the first page on: its "あ" at height 24, a solid square,
// is what the page shows instead of the face's glyph.
class FontCacheFile : public ::testing::TestWithParam<bool> {};

// With the file the character must come out as a solid 24 × 24 square. Without it the face's glyph
// is drawn, which is not that square.
TEST_P(FontCacheFile, ItsGlyphsAreDrawnInsteadOfTheFaces) {
    const bool withFile = GetParam();
    // The file is kFontCacheFileBytes of zeros with one 16-byte entry record at the start. The
    // bitmap area begins after GLYPH_CACHE_SIZE records of kGlyphCacheEntryBytes each.
    auto writeCache = [](const GameFolder& game) {
        std::vector<uint8_t> file(kFontCacheFileBytes, 0);
        const uint8_t record[16] = {0, 0, 0, 0, 24,   0,    0, 0,
                                    2, 0, 0, 0, 0x82, 0xA0, 0, 0};  // "あ", height 24
        std::copy(std::begin(record), std::end(record), file.begin());
        const size_t bitmap = GLYPH_CACHE_SIZE * kGlyphCacheEntryBytes;
        // The first bitmap is filled row by row. Each row is 32 bytes apart, and its first 24
        // bytes are set to 0xFF, giving a 24 × 24 block.
        for (int r = 0; r < 24; ++r)
            std::fill_n(file.begin() + static_cast<ptrdiff_t>(bitmap + static_cast<size_t>(r) * 32), 24,
                        0xFF);
        std::ofstream(game.PathOf("FCASH00.FNT"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    };
    // `prepare` is passed only in the Present case, so the Missing case runs with no cache file.
    auto r = RunMessages(R"(
        font    0, 24, 400
        msg     "N0", "あ", "M"
        stoppoint
    )",
                         "wait idle\n", {{OptionKey::SPEED, 0}, {OptionKey::FONTSMTH, 1}}, false,
                         withFile ? std::function<void(const GameFolder&)>(writeCache) : nullptr);
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // The white text pixels (CCOLOR's default text colour at full alpha) and their bounding box.
    const auto& p = *r->run.platform;
    // The bounding box starts out inverted, so the first white pixel sets all four edges.
    int count = 0, left = 800, top = 600, right = -1, bottom = -1;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // Frame rows start below the menu strip, so game row y is frame row y + kMenuBarHeight
            // in an 800-pixel-wide frame.
            if (p.LastFrame()[static_cast<size_t>(y + kMenuBarHeight) * 800 + x] != 0xFFFFFFFFu) continue;
            ++count;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(count, 0) << "the character was drawn";
    // A solid square needs exactly 24 × 24 = 576 white pixels, and its box must span 24 columns
    // and 24 rows (right − left = 23).
    const bool solidSquare = count == 24 * 24 && right - left == 23 && bottom - top == 23;
    EXPECT_EQ(solidSquare, withFile) << count << " white pixels in " << left << "," << top << " .. " << right
                                     << "," << bottom;
}

// The boolean parameter becomes the test name Present or Missing.
INSTANTIATE_TEST_SUITE_P(Table, FontCacheFile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Present" : "Missing"; });

// ---------------------------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    std::string source;
    // Matched as a substring of the stop event's reason.
    std::string reason;  // part of the stop reason
};
class BadMessage : public ::testing::TestWithParam<BadCase> {};

// Each source is refused by the machine: one stop event whose reason holds the expected text, a
// message box for the player, and no text event.
TEST_P(BadMessage, StopsTheMachineWithAMessageBeforePrintingAnything) {
    auto r = RunMessages(GetParam().source, "wait idle\nstate end.json\n", {{OptionKey::SPEED, 0}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    const auto stops = r->Events("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0]["reason"].get<std::string>().find(GetParam().reason), std::string::npos)
        << stops[0]["reason"];
    EXPECT_FALSE(r->Events("msgbox").empty()) << "the player is told";
    EXPECT_TRUE(r->Events("text").empty()) << "nothing was printed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMessage,
    ::testing::Values(BadCase{"FontHeightZero", "font 0, 0, 400\nstoppoint\n",
                              "font height 0 is outside 1..256"},
                      BadCase{"SpeakerOutOfRange", "msg \"N300\", \"文\", \"M\"\nstoppoint\n",
                              "speaker number 300 is outside 0..255"},
                      BadCase{"FifthLine", "msg \"一\", \"二\", \"三\", \"四\", \"五\", \"M\"\nstoppoint\n",
                              "a fifth text line on one page"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    // FONTSHADOW option value.
    long fontShadow;
    // Reference hash passed to CheckFrame.
    const char* hash;
};
class PageFrame : public ::testing::TestWithParam<FrameCase> {};

// The speaker is named, so the page is drawn with its name plate. The reference covers the game
// area only.
TEST_P(PageFrame, APrintedPageWithNamePlateMatchesItsReference) {
    auto r =
        RunMessages(R"(
        font    0, 24, 400
        msg     "N1", "「こんにちは、葵です」", "二行目には影が付く", "M"
        stoppoint
    )",
                    "wait idle\n", {{OptionKey::SPEED, 0}, {OptionKey::FONTSHADOW, GetParam().fontShadow}});
    ASSERT_EQ(r->run.exitCode, 0) << r->run.failure;
    // The game area below the menu strip.
    const auto& p = *r->run.platform;
    // The frame includes the menu strip above the 800 × 600 game area.
    ASSERT_EQ(p.FrameHeight(), 600 + kMenuBarHeight);
    // The first 800 × kMenuBarHeight pixels are dropped, leaving only the game area rows.
    const std::vector<uint32_t> gameArea(p.LastFrame().begin() + 800 * kMenuBarHeight, p.LastFrame().end());
    // CheckFrame returns an empty string when the frame matches its reference.
    EXPECT_EQ(CheckFrame(std::string("message-page-") + GetParam().name, gameArea, 800, 600, GetParam().hash),
              "");
}

INSTANTIATE_TEST_SUITE_P(Table, PageFrame,
                         ::testing::Values(FrameCase{"shadow", 1, "4f86c910baaa3c5d"},
                                           FrameCase{"noshadow", 0, "b4f464aa77062fa7"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsumugi::test
