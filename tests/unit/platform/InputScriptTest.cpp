// Parsing of the headless back-end's input scripts.
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/headless/InputScript.h"

namespace tsumugi::platform::headless {
namespace {

// Each command word appears once, and two comment forms are mixed in: a whole comment line, and a
// trailing "#" comment after a value. The comment-only first line yields no command, so 19 lines
// give 18 commands.
TEST(InputScript, ParsesEveryCommand) {
    const char* text =
        "# a comment line\n"
        "wait 250   # trailing comment\n"
        "wait idle\n"
        "click 10 20\n"
        "click 1 2 right\n"
        "dblclick 3 4\n"
        "press 5 6 middle\n"
        "release 5 6 middle\n"
        "move -1 600\n"
        "wheel -2\n"
        "key Ctrl+S\n"
        "keydown F8\n"
        "keyup f8\n"
        "menu 32927\n"
        "answer cancel\n"
        "focus off\n"
        "frame shot.png\n"
        "state /tmp/s.json\n"
        "quit\n";
    auto parsed = ParseInputScript(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 18u);
    EXPECT_EQ(c[0].kind, CommandKind::WaitMs);
    EXPECT_EQ(c[0].number, 250);
    // line is the 1-based source line and counts comment lines, so the first command reports 2,
    // not 1.
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, CommandKind::WaitIdle);
    EXPECT_EQ(c[2].kind, CommandKind::Click);
    // A click with no button word takes Left; the next line shows an explicit word overriding it.
    EXPECT_EQ(c[2].button, MouseButton::Left);
    EXPECT_EQ(c[3].button, MouseButton::Right);
    EXPECT_EQ(c[4].kind, CommandKind::DoubleClick);
    EXPECT_EQ(c[5].button, MouseButton::Middle);
    // move keeps negative values: -1 lies inside the signed 16-bit range the parser accepts for
    // coordinates.
    EXPECT_EQ(c[7].x, -1);
    EXPECT_EQ(c[7].y, 600);
    EXPECT_EQ(c[8].number, -2);
    // A "+"-joined chord becomes its key codes in the order written, so the modifier comes before
    // the letter.
    EXPECT_EQ(c[9].keys, (std::vector<int>{vk::Control, 'S'}));
    // keydown F8 and keyup f8 both give F1 + 7, so key names match regardless of case.
    EXPECT_EQ(c[10].keys, (std::vector<int>{vk::F1 + 7}));
    EXPECT_EQ(c[11].keys, (std::vector<int>{vk::F1 + 7}));
    EXPECT_EQ(c[12].number, 32927);
    // answer words are stored in number as the same codes that MessageBox returns.
    EXPECT_EQ(c[13].number, MessageBoxCancel);
    EXPECT_EQ(c[14].number, 0);
    EXPECT_EQ(c[15].file, "shot.png");
    EXPECT_EQ(c[16].kind, CommandKind::State);
    EXPECT_EQ(c[17].kind, CommandKind::Quit);
}

TEST(InputScript, ParsesChooseWithItsItemNumber) {
    auto parsed = ParseInputScript("choose 1\nchoose 10\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].kind, CommandKind::Choose);
    EXPECT_EQ(parsed.commands[0].number, 1);
    EXPECT_EQ(parsed.commands[1].number, 10);
    EXPECT_EQ(parsed.commands[1].line, 2);
}

// Typed and composed text: quoted UTF-8, '#' inside the quotes is text, \" and \\ are escapes.
TEST(InputScript, ParsesTypedAndComposedText) {
    // After C++ unescaping, the script line is text "あ#1 \"q\\" followed by a comment. The "#"
    // inside the quotes stays text, the two escapes become " and \, and the "#" after the closing
    // quote starts a comment.
    auto parsed = ParseInputScript("text \"あ#1 \\\"q\\\\\"  # a comment\ncompose \"かな\"\ncompose \"\"\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[0].kind, CommandKind::Text);
    EXPECT_EQ(parsed.commands[0].text, "あ#1 \"q\\");
    EXPECT_EQ(parsed.commands[1].kind, CommandKind::Compose);
    EXPECT_EQ(parsed.commands[1].text, "かな");
    EXPECT_EQ(parsed.commands[2].text, "") << "an empty composition ends it";
    // Unlike text "", which the error cases refuse, an empty compose is accepted and still records
    // its line.
    EXPECT_EQ(parsed.commands[2].line, 3);
}

TEST(InputScript, ReportsTheFirstBadLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c :
         {Case{"wait\n", "line 1: wait takes MS or idle"},
          Case{"wait -5\n", "line 1: wait MS '-5' is not a whole number from 0 to 4294967295"},
          Case{"click 1\n", "line 1: click takes X Y [BUTTON]"},
          Case{"\nclick 1 2 thumb\n", "line 2: bad button 'thumb'"},
          Case{"key Hyper\n", "line 1: unknown key 'Hyper'"},
          Case{"key Ctrl+\n", "line 1: unknown key 'Ctrl+'"},
          Case{"answer maybe\n", "line 1: answer takes yes, no, ok or cancel"},
          Case{"menu 70000\n", "line 1: menu NUMBER '70000' is not a whole number from 0 to 65535"},
          Case{"wheel 0\n", "line 1: wheel takes a non-zero number of notches"},
          Case{"move 1 99999\n", "line 1: move Y '99999' is not a whole number from -32768 to 32767"},
          Case{"jump 3\n", "line 1: unknown command 'jump'"},
          Case{"text abc\n", "line 1: text takes a text in double quotes"},
          Case{"text \"abc\n", "line 1: text has no closing quote"},
          Case{"compose \"a\" b\n", "line 1: compose has words after its quoted text"},
          Case{"text \"a\\n\"\n", "line 1: text has a backslash that is not \\\" or \\\\"},
          Case{"text \"\"\n", "line 1: text takes a text that is not empty"},
          Case{"text \"\xC3\"\n", "line 1: text text is not UTF-8 that Shift-JIS can hold"},
          Case{"text \"\xF0\x9F\x98\x80\"\n", "line 1: text text is not UTF-8 that Shift-JIS can hold"}}) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseInputScript(c.text);
        // A failed parse returns no commands at all, so none of the lines before the bad one reach
        // a caller.
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_TRUE(parsed.commands.empty());
    }
}

// Numbers outside their range, negative ones where none is meant, and numbers too long for 64 bits are
// refused with the line and the range; a wait the virtual clock cannot add never starts a run.
TEST(InputScript, RefusesNumbersOutsideTheirRange) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // 9223372036854775807 fits in 64 bits but is over the 32-bit wait limit.
             // 99999999999999999999 does not fit in 64 bits at all. Both give the same range
             // message as a small overflow like 4294967296, with no wrap-around.
             Case{"wait 9223372036854775807\n",
                  "line 1: wait MS '9223372036854775807' is not a whole number from 0 to 4294967295"},
             Case{"wait idle\nwait 4294967296\n",
                  "line 2: wait MS '4294967296' is not a whole number from 0 to 4294967295"},
             Case{"wait 99999999999999999999\n",
                  "line 1: wait MS '99999999999999999999' is not a whole number from 0 to 4294967295"},
             Case{"wait -1\n", "line 1: wait MS '-1' is not a whole number from 0 to 4294967295"},
             Case{"click -40000 5\n", "line 1: click X '-40000' is not a whole number from -32768 to 32767"},
             Case{"dblclick 1 32768\n",
                  "line 1: dblclick Y '32768' is not a whole number from -32768 to 32767"},
             Case{"press 1 2147483648 left\n",
                  "line 1: press Y '2147483648' is not a whole number from -32768 to 32767"},
             Case{"menu -1\n", "line 1: menu NUMBER '-1' is not a whole number from 0 to 65535"},
             Case{"choose 0\n", "line 1: choose N '0' is not a whole number from 1 to 10"},
             Case{"choose 11\n", "line 1: choose N '11' is not a whole number from 1 to 10"},
             Case{"choose\n", "line 1: choose takes an item number"},
             Case{"wheel 101\n", "line 1: wheel NOTCHES '101' is not a whole number from -100 to 100"},
             Case{"wheel -9223372036854775808\n",
                  "line 1: wheel NOTCHES '-9223372036854775808' is not a whole number from -100 to 100"},
         }) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseInputScript(c.text);
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_TRUE(parsed.commands.empty());
    }
    // The ends of each range are taken.
    auto edges = ParseInputScript("wait 0\nwait 4294967295\nmove -32768 32767\nmenu 65535\nwheel -100\n");
    ASSERT_TRUE(edges.ok()) << edges.error;
    // 4294967295 is the largest wait, so number has to hold it exactly; a 32-bit signed field
    // could not.
    EXPECT_EQ(edges.commands[1].number, 4294967295);
}

// For every listed code, ToName followed by FromName gives back the same code. Each of these codes
// therefore has a name that maps only to it.
TEST(KeyNames, RoundTrip) {
    for (int code : {vk::Return, vk::Space,   vk::Escape,  vk::Back,        vk::Left,  vk::Up,   vk::Right,
                     vk::Down,   vk::Control, vk::Menu,    vk::Shift,       vk::Prior, vk::Next, vk::Home,
                     vk::End,    vk::F1,      vk::F1 + 11, vk::Numpad0 + 3, int{'A'},  int{'7'}}) {
        SCOPED_TRACE(code);
        auto back = vk::FromName(vk::ToName(code));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, code);
    }
    // FromName also accepts aliases such as "enter", but ToName always gives one canonical name,
    // as the PageUp and PageDown checks below show.
    EXPECT_EQ(vk::FromName("enter"), vk::Return);
    // The page and line-end keys by the names an input script uses (the backlog view scrolls by them).
    const std::pair<const char*, int> pageKeys[] = {{"PageUp", 0x21}, {"pgup", 0x21}, {"PageDown", 0x22},
                                                    {"PGDN", 0x22},   {"Home", 0x24}, {"end", 0x23}};
    for (const auto& [name, code] : pageKeys)
        EXPECT_EQ(vk::FromName(name), code) << name;
    EXPECT_EQ(vk::ToName(vk::Prior), "PageUp");
    EXPECT_EQ(vk::ToName(vk::Next), "PageDown");
    // An unknown name and the empty name both give nullopt, never a code.
    EXPECT_FALSE(vk::FromName("F13").has_value());
    EXPECT_FALSE(vk::FromName("").has_value());
}

}  // namespace
}  // namespace tsumugi::platform::headless
