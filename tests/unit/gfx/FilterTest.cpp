// Colour filters as the layers apply them: the scenario's filter text (records and the
// per-picture list), the list lookup, the filters' pixels on numeric cases through a layer load (and
// again after Restore), tone tables by file, and the background blur.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "gfx/BackgroundBlur.h"
#include "gfx/BmpImage.h"
#include "gfx/FilterList.h"
#include "gfx/LayerLoad.h"
#include "gfx/LayerRecord.h"
#include "gfx/Renderer.h"
#include "lib/BmpPicture.h"
#include "unit/gfx/LayerFixture.h"

namespace tsumugi::test {
namespace {

// One filter-list entry in a form tests can compare: the key cut to its length, that length, and
// the filter name. The defaulted == lets whole vectors of entries be compared in one EXPECT_EQ.
struct Entry {
    std::string key;
    int keyLength;
    std::string name;
    bool operator==(const Entry&) const = default;
};

// Copies the first g_FilterCount slots of g_FilterList. Only the first keyLength bytes of each key
// are kept, so bytes after the length never affect a comparison.
std::vector<Entry> ListEntries() {
    std::vector<Entry> out;
    for (int i = 0; i < g_FilterCount; ++i) {
        const FilterListEntry& e = g_FilterList[static_cast<size_t>(i)];
        out.push_back({std::string(e.key, static_cast<size_t>(e.keyLength)), e.keyLength,
                       std::string(FieldText(e.name))});
    }
    return out;
}

// Reads the requested filter text of records 0 to 3 in index order. The Background case shows that
// record 3 is the one a "/0" group targets.
std::array<std::string, 4> RecordFilters() {
    std::array<std::string, 4> out;
    for (size_t k = 0; k < 4; ++k)
        out[k] = std::string(FieldText(g_LayerRecords[k].filter));
    return out;
}

// Each case gives the filter text applied after `before`, and the expected requested filters of
// records 0 to 3 and the expected list, in list order.
struct SpecCase {
    const char* name;
    const char* before;  // a filter text applied first ("" for none)
    const char* text;
    std::array<std::string, 4> filters;
    std::vector<Entry> list;
};

// Resetting before each case makes every record read "NULL" and empties the list; the
// NoNameNoColonNothing case expects exactly that state when nothing valid is parsed.
class SetFiltersSpec : public ::testing::TestWithParam<SpecCase> {
  protected:
    void SetUp() override { ResetLayerState(); }
};

// `before` is applied first so that later cases can check how the second text renames, removes or
// clears what the first one left.
TEST_P(SetFiltersSpec, SetsTheRequestedFiltersAndTheList) {
    const SpecCase& c = GetParam();
    SetFilters(c.before);
    SetFilters(c.text);
    EXPECT_EQ(RecordFilters(), c.filters);
    EXPECT_EQ(ListEntries(), c.list);
}

// The expected values show how the text is read. After "/", digit 1 targets record 0 (key CH0), 0
// targets record 3 (key CH3) and 4 targets all four (key ALL). "/A:NULL" resets every record and
// empties the list, even entries made by an earlier text. Text without a slash is a list entry
// keyed by the text before the colon, and NULL as its name removes it. "12" gives records 0 and 1
// an entry each.
INSTANTIATE_TEST_SUITE_P(
    Filters, SetFiltersSpec,
    ::testing::Values(
        SpecCase{"FirstCharacter", "", "/1:SEPIA", {"SEPIA", "NULL", "NULL", "NULL"}, {{"CH0", 3, "SEPIA"}}},
        SpecCase{"Background", "", "/0:SEPIA", {"NULL", "NULL", "NULL", "SEPIA"}, {{"CH3", 3, "SEPIA"}}},
        SpecCase{"AllFour", "", "/4:MONO", {"MONO", "MONO", "MONO", "MONO"}, {{"ALL", 3, "MONO"}}},
        SpecCase{"AllFourNullEmptiesTheList",
                 "EVE01:NEGA/1:SEPIA",
                 "/A:NULL",
                 {"NULL", "NULL", "NULL", "NULL"},
                 {}},
        SpecCase{"TwoGroupsRepeatTheEarlierRecords",
                 "",
                 "/1:SEPIA/2:MONO",
                 {"SEPIA", "MONO", "NULL", "NULL"},
                 {{"CH0", 3, "SEPIA"}, {"CH0", 3, "SEPIA"}, {"CH1", 3, "MONO"}}},
        SpecCase{"ARecordIsNamedOnce",
                 "",
                 "/1:SEPIA/1:MONO",
                 {"SEPIA", "NULL", "NULL", "NULL"},
                 {{"CH0", 3, "SEPIA"}, {"CH0", 3, "SEPIA"}}},
        SpecCase{"DigitsInsideAName",
                 "",
                 "/12:EVENING2",
                 {"EVENING2", "EVENING2", "NULL", "NULL"},
                 {{"CH0", 3, "EVENING2"}, {"CH1", 3, "EVENING2"}}},
        SpecCase{"ListEntry", "", "EVE01:NEGA", {"NULL", "NULL", "NULL", "NULL"}, {{"EVE01", 5, "NEGA"}}},
        SpecCase{"ListEntryRenamed",
                 "EVE01:NEGA",
                 "EVE01:MONO",
                 {"NULL", "NULL", "NULL", "NULL"},
                 {{"EVE01", 5, "MONO"}}},
        SpecCase{"ListEntryRemoved",
                 "EVE01:NEGA/TX:MONO",
                 "EVE01:NULL",
                 {"NULL", "NULL", "NULL", "NULL"},
                 {{"TX", 2, "MONO"}}},
        SpecCase{"NoNameNoColonNothing", "", "/1:/EV01/xyz", {"NULL", "NULL", "NULL", "NULL"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of the 40 texts adds a CH0 entry. Once the count reaches kFilterListRoom it stops growing,
// and later entries keep overwriting the last slot. That slot ends as N39, while the slot before
// it keeps an older name (N30). A lookup for a character on layer 0 resolves to that last slot.
TEST(FilterList, AFullListTakesANewEntryInPlaceOfTheLastWithTheSameKey) {
    ResetLayerState();
    for (int i = 0; i < 40; ++i)
        SetFilters("/1:N" + std::to_string(i));
    ASSERT_EQ(g_FilterCount, kFilterListRoom);
    EXPECT_EQ(FieldText(g_FilterList[kFilterListRoom - 1].name), "N39");
    EXPECT_EQ(FieldText(g_FilterList[kFilterListRoom - 2].name), "N30");
    EXPECT_EQ(FindListFilter("CG\\ST01", 0), kFilterListRoom - 1);
}

// A picture path, the layer it is loaded into, and the list index FindListFilter is expected to
// return.
struct LookupCase {
    const char* picture;
    int layer;
    int index;
};

class FindListFilterCase : public ::testing::TestWithParam<LookupCase> {};

// The table holds a BG prefix entry, CH3, ALL and CH0. Traced: "CG\\BG01" on layer 3 gives 0,
// because its name after the folder starts with BG. "CG\\EV01" on layer 3 gives 1 (CH3).
// "CG\\ST01" on layer 0 gives 3 (CH0). On layer 1 there is no CH1, so the result is 2 (ALL).
// "CG\\B" is shorter than the key BG, so it falls through to CH3.
TEST_P(FindListFilterCase, PrefixFirstThenTheLastCharacterEntryThenAll) {
    ResetLayerState();
    auto put = [](size_t i, const char* key, int length, const char* name) {
        // Only strlen(key) bytes are copied, with no terminator. The separately set keyLength
        // decides how much of the key counts.
        std::memcpy(g_FilterList[i].key, key, std::strlen(key));
        g_FilterList[i].keyLength = length;
        SetField(g_FilterList[i].name, name);
    };
    put(0, "BG", 2, "NEGA");
    put(1, "CH3", 3, "MONO");
    put(2, "ALL", 3, "SEPIA");
    put(3, "CH0", 3, "TDOWN");
    // The count is set directly, so lookups see exactly these four slots.
    g_FilterCount = 4;
    const LookupCase& c = GetParam();
    EXPECT_EQ(FindListFilter(c.picture, c.layer), c.index);
}

INSTANTIATE_TEST_SUITE_P(Filters, FindListFilterCase,
                         ::testing::Values(LookupCase{"CG\\BG01", 3, 0}, LookupCase{"CG\\EV01", 3, 1},
                                           LookupCase{"CG\\ST01", 0, 3}, LookupCase{"CG\\ST01", 1, 2},
                                           LookupCase{"CG\\B", 3, 1}));

// Four pixels (blue, green, red): (0, 0, 1), (1, 1, 1), white, (10, 20, 30).
ArgbImage FourPixels() {
    // One row of four opaque pixels stored as 0xAARRGGBB. The last pixel has red 0x1E (30), green
    // 0x14 (20) and blue 0x0A (10), matching the comment's order.
    ArgbImage image;
    image.width = 4;
    image.height = 1;
    image.pixels = {0xFF010000u, 0xFF010101u, 0xFFFFFFFFu, 0xFF1E140Au};
    return image;
}

struct FilterCase {
    const char* filter;
    std::array<uint32_t, 4> rgb;  // 0xRRGGBB after the load
};

// Combines the engine fixture, which provides the renderer and the CG folder, with one FilterCase
// per instance.
class FilterPixels : public LayerFixture, public ::testing::WithParamInterface<FilterCase> {};

// The table is 768 bytes: 256 for red, then green, then blue. Traced for EVENING: the first pixel
// (red 1) becomes red 254 = 0xFE; white becomes 0x00, 0x7F, 0xFF; (30, 20, 10) becomes 0xE1, 0x0A,
// 0x0A. These are exactly the expected values.
TEST_P(FilterPixels, ALayerLoadAppliesTheRequestedFilterAndRestoreAppliesItAgain) {
    WritePicture("PIX", FourPixels());
    // Tone table: red v → 255 − v, green v → v / 2, blue unchanged.
    std::vector<uint8_t> table(768);
    for (int v = 0; v < 256; ++v) {
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(255 - v);
        table[static_cast<size_t>(256 + v)] = static_cast<uint8_t>(v / 2);
        table[static_cast<size_t>(512 + v)] = static_cast<uint8_t>(v);
    }
    std::ofstream("CG/EVENING.AMP", std::ios::binary).write(reinterpret_cast<const char*>(table.data()), 768);

    const FilterCase& c = GetParam();
    SetField(g_LayerRecords[kBackgroundRecord].filter, c.filter);
    ASSERT_TRUE(LoadBackgroundLayer(0, "CG\\PIX"));
    // Alpha is masked off, so only the red, green and blue channels are compared against the
    // expected 0xRRGGBB values.
    auto texels = [] {
        std::array<uint32_t, 4> out{};
        for (int x = 0; x < 4; ++x)
            out[static_cast<size_t>(x)] = g_Renderer->BackgroundLayer(0).GetTexture()->At(x, 0) & 0xFFFFFFu;
        return out;
    };
    EXPECT_EQ(texels(), c.rgb);
    EXPECT_EQ(FieldText(g_LayerRecords[kBackgroundRecord].appliedFilter), c.filter);
    // Restore reloads the layer. The pixels must match again, so the record's filter is applied
    // again on the reload rather than lost.
    ASSERT_EQ(g_Renderer->Restore(1), 0);
    EXPECT_EQ(texels(), c.rgb);
}

// Worked values: NEGA takes 255 minus each channel, so (1, 0, 0) becomes 0xFEFFFF. TDOWN halves
// each channel, so white becomes 0x7F7F7F and (30, 20, 10) becomes 0x0F0A05. The lowercase "mono"
// is not recognised and leaves every pixel unchanged, so name matching is case-sensitive.
INSTANTIATE_TEST_SUITE_P(Filters, FilterPixels,
                         ::testing::Values(FilterCase{"MONO", {0x000000, 0x010101, 0xFFFFFF, 0x141414}},
                                           FilterCase{"REVMONO", {0xFFFFFF, 0xFFFFFF, 0x020202, 0xEBEBEB}},
                                           FilterCase{"TDOWN", {0x000000, 0x000000, 0x7F7F7F, 0x0F0A05}},
                                           FilterCase{"SEPIA", {0x000000, 0x000000, 0xEFC791, 0x14110C}},
                                           FilterCase{"NEGA", {0xFEFFFF, 0xFEFEFE, 0x000000, 0xE1EBF5}},
                                           FilterCase{"BLACK", {0, 0, 0, 0}},
                                           FilterCase{"EVENING", {0xFE0000, 0xFE0001, 0x007FFF, 0xE10A0A}},
                                           FilterCase{"mono", {0x010000, 0x010101, 0xFFFFFF, 0x1E140A}}),
                         [](const auto& info) {
                             // The lowercase case is named after what it checks, an unknown filter
                             // name, rather than after its text.
                             return std::string(info.param.filter) == "mono" ? std::string("UnknownName")
                                                                             : std::string(info.param.filter);
                         });

// The background record requests MONO, but the list entry CH3 NEGA matches the background layer
// and is applied instead.
TEST_F(LayerFixture, AListEntryForThePictureWinsOverTheRequestedFilter) {
    WritePicture("PIX", FourPixels());
    SetField(g_LayerRecords[kBackgroundRecord].filter, "MONO");
    SetFilters("/0:NEGA");  // the list entry CH3 NEGA, and the record's request becomes NEGA ...
    SetField(g_LayerRecords[kBackgroundRecord].filter, "MONO");  // ... which is set back to MONO
    ASSERT_TRUE(LoadBackgroundLayer(0, "CG\\PIX"));
    // White turns black only under NEGA; under MONO it would stay 0xFFFFFF, as in the MONO case
    // above.
    EXPECT_EQ(g_Renderer->BackgroundLayer(0).GetTexture()->At(2, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(FieldText(g_LayerRecords[kBackgroundRecord].appliedFilter), "NEGA");
}

// A 24-bit picture whose blue channel holds `blue` (rows top to bottom).
std::vector<uint8_t> BluePicture(int width, int height, const std::vector<uint8_t>& blue) {
    // Builds opaque pixels holding only a blue value and encodes them through the toolkit's BMP
    // writer.
    ArgbImage image;
    image.width = width;
    image.height = height;
    for (uint8_t b : blue)
        image.pixels.push_back(0xFF000000u | b);
    return tool::MakeColourBmp(image);
}

// Parses the BMP and takes the first byte of each 3-byte pixel, which is blue in 24-bit BMP byte
// order, row by row.
std::vector<uint8_t> BlueOf(const std::vector<uint8_t>& picture) {
    const auto image = BmpImage::Parse(picture);
    std::vector<uint8_t> out;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x)
            out.push_back(image->Row(y)[x * 3]);
    }
    return out;
}

// In the box case only the centre pixel is off the rectangle's border, so the eight 90s stay as
// they are. The centre becomes the rounded mean of all nine: 724 / 9 = 80.
TEST(BackgroundBlur, TheBoxKeepsTheRectanglesBorderAndAveragesTheRest) {
    std::vector<uint8_t> picture = BluePicture(3, 3, {90, 90, 90, 90, 0, 90, 90, 90, 90});
    ASSERT_TRUE(ApplyBlur(picture, BlurEffect{1, 1, 0}, BackgroundRect{0, 0, 3, 3}));
    EXPECT_EQ(BlueOf(picture), (std::vector<uint8_t>{90, 90, 90, 90, 80, 90, 90, 90, 90}));  // (720 + 4) / 9
}

TEST(BackgroundBlur, TheCrossIsClippedToTheRectangleCountedFromTheTop) {
    // Only the top row lies in the rectangle; the bottom row stays as it was.
    std::vector<uint8_t> picture = BluePicture(3, 2, {0, 90, 0, 0, 90, 0});
    // In the cross case, a middle pixel of 90 between two zeros spreads to the zeros. The bottom
    // row lies outside the rectangle and is left untouched.
    ASSERT_TRUE(ApplyBlur(picture, BlurEffect{2, 1, 3}, BackgroundRect{0, 0, 3, 1}));
    // Middle: 3 across and itself down, n = 3: (90 + 1) / 3.  Edges: 2 across, n = 2: (90 + 1) / 2.
    EXPECT_EQ(BlueOf(picture), (std::vector<uint8_t>{45, 30, 45, 0, 90, 0}));
    // A zero first field makes ApplyBlur return false.
    EXPECT_FALSE(ApplyBlur(picture, BlurEffect{0, 1, 3}, BackgroundRect{0, 0, 3, 1}));
    // A rectangle starting at (5, 5), outside the 3 × 2 picture, also returns false.
    EXPECT_FALSE(ApplyBlur(picture, BlurEffect{1, 1, 3}, BackgroundRect{5, 5, 3, 1}));
}

}  // namespace
}  // namespace tsumugi::test
