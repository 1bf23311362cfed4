/*
 * Decodes fields of one save record: integers little-endian from up to four bytes, text up to the
 * first NUL, variables as 16-bit byte pairs.
 */
#include "save/SaveRecordLayout.h"

namespace tsumugi {

uint32_t SaveRecordView::Unsigned(SaveField field) const {
    const auto bytes = Field(field);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

std::string_view SaveRecordView::Text(SaveField field) const {
    const auto bytes = Field(field);
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), n);
}

uint16_t SaveRecordView::Variable(size_t i) const {
    const auto vars = Field(SaveField::Variables);
    // An index past the field reads as 0; variable 3 is bytes 6 and 7, low byte first.
    if (2 * i + 1 >= vars.size()) return 0;
    return static_cast<uint16_t>(vars[2 * i] | (vars[2 * i + 1] << 8));
}

}  // namespace tsumugi
