/*
 * Builds the credit table once: the UTF-8 lines below are converted to Shift-JIS and placed from
 * index kFirstCreditLine on, in a vector of kCreditLineCount entries whose other entries stay
 * empty strings.
 */
#include "movie/CreditLines.h"

#include "platform/ShiftJis.h"

namespace tsumugi {
namespace {

// Lines 33 to 112 of the table; the empty lines at both ends are added below.
constexpr const char* kCredits[] = {
    "企画・シナリオ",
    "糸井 紬",
    "春野 結衣",
    "宇佐美 葉月",
    "",
    "",
    "キャラクターデザイン・原画",
    "夏目 朱里",
    "秋月 灯",
    "真壁 小春",
    "",
    "",
    "背景美術",
    "冬木 澄",
    "小川 凪",
    "白石 透",
    "柏木 陽",
    "",
    "",
    "彩色",
    "若葉 萌",
    "月岡 雫",
    "早川 澪",
    "",
    "",
    "音楽",
    "水無瀬 響",
    "森 奏太",
    "",
    "",
    "効果音",
    "風見 颯",
    "岩崎 湊斗",
    "",
    "",
    "キャスト",
    "葵 …… 早瀬 真昼",
    "湊 …… 高坂 千景",
    "語り手 …… 橘 静",
    "",
    "",
    "演出",
    "青山 伊織",
    "藤堂 凛",
    "",
    "",
    "スクリプト",
    "黒田 律",
    "野々宮 栞",
    "三条 千尋",
    "",
    "",
    "プログラム",
    "紬 エンジン開発班",
    "篠原 航",
    "",
    "",
    "テスト",
    "星野 晴",
    "宮下 楓",
    "江藤 蒼",
    "",
    "",
    "スペシャルサンクス",
    "遊んでくださった皆さま",
    "",
    "",
    "制作",
    "つむぎ製作委員会",
    "",
    "",
    "",
    "ありがとうございました",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};
// 80 entries, which is 146 less the 33 empty lines on each side, so the last one lands on index
// 112 and a list of any other length fails to compile.
static_assert(sizeof kCredits / sizeof kCredits[0] == kCreditLineCount - 66);

}  // namespace

const std::vector<std::string>& CreditLines() {
    // Filled on the first call only; every later call returns this same vector.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> table(kCreditLineCount);
        for (size_t i = 0; i < sizeof kCredits / sizeof kCredits[0]; ++i)
            table[kFirstCreditLine + i] = platform::Utf8ToSjis(kCredits[i]);
        return table;
    }();
    return lines;
}

}  // namespace tsumugi
