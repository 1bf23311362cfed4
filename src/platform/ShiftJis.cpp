#include "platform/ShiftJis.h"

#include <iconv.h>
#include <cerrno>
#include <mutex>

namespace tsumugi::platform {
namespace {

// One converter per direction, opened once; iconv descriptors are not thread-safe, hence the lock.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

Converter& ToUtf8() {
    static Converter c("UTF-8", "CP932");
    return c;
}

Converter& ToSjis() {
    static Converter c("CP932", "UTF-8");
    return c;
}

// Converts `in`; an unconvertible sequence is replaced by `replacement` after skipping `skipOnError(in)`
// bytes.  Returns false (when strict) at the first such sequence.
template <typename SkipFn>
bool Convert(Converter& conv, std::string_view in, std::string& out, std::string_view replacement,
             bool strict, SkipFn skipOnError) {
    std::lock_guard guard(conv.lock);
    if (conv.cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char buffer[256];
    size_t pos = 0;
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data() + pos);
        size_t srcLeft = in.size() - pos;
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
        const int err = errno;
        out.append(buffer, static_cast<size_t>(dst - buffer));
        pos = in.size() - srcLeft;
        if (rc != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut off at the end): replace and step over it.
        if (strict) return false;
        out += replacement;
        pos += skipOnError(in.substr(pos));
        iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

size_t SkipSjis(std::string_view rest) {
    const auto b = static_cast<uint8_t>(rest[0]);
    if (!IsSjisLeadByte(b) || rest.size() < 2) return 1;
    // Only a byte that can be a second byte belongs to the damaged pair; anything else is kept.
    const auto t = static_cast<uint8_t>(rest[1]);
    return ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) ? 2 : 1;
}

size_t SkipUtf8(std::string_view rest) {
    const auto b = static_cast<uint8_t>(rest[0]);
    size_t n = 1;
    if (b >= 0xC0 && b < 0xE0)
        n = 2;
    else if (b >= 0xE0 && b < 0xF0)
        n = 3;
    else if (b >= 0xF0 && b < 0xF8)
        n = 4;
    // A damaged sequence is skipped one byte at a time so that the next valid character survives.
    for (size_t i = 1; i < n; ++i) {
        if (i >= rest.size() || (static_cast<uint8_t>(rest[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    Convert(ToUtf8(), sjis, out, "\xEF\xBF\xBD", false, SkipSjis);
    return out;
}

std::string Utf8ToSjis(std::string_view utf8) {
    std::string out;
    Convert(ToSjis(), utf8, out, "?", false, SkipUtf8);
    return out;
}

std::optional<std::string> Utf8ToSjisStrict(std::string_view utf8) {
    std::string out;
    if (!Convert(ToSjis(), utf8, out, "", true, SkipUtf8)) return std::nullopt;
    return out;
}

}  // namespace tsumugi::platform
