#include "lib/PackedWriter.h"

#include <algorithm>
#include <cstring>

#include "core/PackedReader.h"

namespace tsumugi::tool {
namespace {

// The decoder's history is a ring that starts as 4096 zero bytes; output byte t lands at ring position
// (LZSS_START + t) mod 4096.  Seen from the encoder that is plain LZ77 over the stream "4096 zeros,
// then the input" with distances 1..4096: stream position c sits at ring position
// (c + LZSS_START) mod 4096, and a reference may reach into the zeros or overlap the bytes it writes.
class LzssEncoder {
  public:
    explicit LzssEncoder(std::span<const uint8_t> input) : m_stream(kWindow + input.size(), 0) {
        if (!input.empty()) std::memcpy(m_stream.data() + kWindow, input.data(), input.size());
        m_head.assign(size_t{1} << kHashBits, -1);
        m_prev.assign(kWindow, -1);
        m_out.reserve(input.size() / 2 + 16);
    }

    std::vector<uint8_t> Encode() {
        const size_t end = m_stream.size();
        for (size_t c = 0; c < kWindow; ++c)
            Insert(c);
        size_t t = kWindow;
        Match current = Find(t);
        while (t < end) {
            if (current.length < LZSS_MIN_MATCH) {
                EmitLiteral(m_stream[t]);
                Insert(t);
                current = Find(++t);
                continue;
            }
            Insert(t);
            // Lazy matching: a longer match one byte later is worth a literal now.
            if (current.length < MaxLength(t)) {
                const Match next = Find(t + 1);
                if (next.length > current.length) {
                    EmitLiteral(m_stream[t]);
                    ++t;
                    current = next;
                    continue;
                }
            }
            EmitReference(current);
            for (size_t k = 1; k < current.length; ++k)
                Insert(t + k);
            t += current.length;
            current = Find(t);
        }
        return std::move(m_out);
    }

  private:
    static constexpr size_t kWindow = LZSS_RING_SIZE;
    static constexpr int kHashBits = 15;
    // How many earlier positions of the same hash a search tries; enough to find nearly every match
    // in pictures while keeping an 800x600 picture well under a second.
    static constexpr int kMaxChain = 96;

    struct Match {
        size_t length = 0;
        size_t position = 0;  // stream position of the source
    };

    uint32_t Hash(size_t pos) const {
        const uint32_t v = m_stream[pos] | (m_stream[pos + 1] << 8) | (m_stream[pos + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    void Insert(size_t pos) {
        if (pos + 2 >= m_stream.size()) return;
        const uint32_t h = Hash(pos);
        m_prev[pos & (kWindow - 1)] = m_head[h];
        m_head[h] = static_cast<int64_t>(pos);
    }

    size_t MaxLength(size_t t) const { return std::min<size_t>(LZSS_MAX_MATCH, m_stream.size() - t); }

    // The longest match for position t among earlier positions at most 4096 back, the nearest first.
    // The slot of a candidate within the window is never reused before t is inserted, so the chain
    // read from m_prev stays valid as long as it keeps going back within the window.
    Match Find(size_t t) const {
        Match best;
        if (t + LZSS_MIN_MATCH > m_stream.size()) return best;
        const size_t maxLength = MaxLength(t);
        const uint8_t* const s = m_stream.data();
        int64_t candidate = m_head[Hash(t)];
        for (int chain = 0; chain < kMaxChain && candidate >= 0; ++chain) {
            const auto c = static_cast<size_t>(candidate);
            if (t - c > kWindow) break;
            if (s[c + best.length] == s[t + best.length] || best.length == 0) {
                size_t length = 0;
                while (length < maxLength && s[c + length] == s[t + length])
                    ++length;
                if (length > best.length) {
                    best = {length, c};
                    if (length == maxLength) break;
                }
            }
            const int64_t previous = m_prev[c & (kWindow - 1)];
            if (previous >= candidate) break;
            candidate = previous;
        }
        if (best.length < LZSS_MIN_MATCH) best.length = 0;
        return best;
    }

    void StartItem() {
        if (m_flagBit == 8) {
            m_flagPos = m_out.size();
            m_out.push_back(0);
            m_flagBit = 0;
        }
    }

    void EmitLiteral(uint8_t x) {
        StartItem();
        m_out[m_flagPos] = static_cast<uint8_t>(m_out[m_flagPos] | (1u << m_flagBit));
        ++m_flagBit;
        m_out.push_back(x);
    }

    void EmitReference(const Match& match) {
        StartItem();
        ++m_flagBit;
        const auto p = static_cast<uint32_t>((match.position + LZSS_START) & (kWindow - 1));
        m_out.push_back(static_cast<uint8_t>(p & 0xFF));
        m_out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (match.length - LZSS_MIN_MATCH)));
    }

    std::vector<uint8_t> m_stream;
    std::vector<int64_t> m_head;
    std::vector<int64_t> m_prev;  // indexed by stream position mod 4096
    std::vector<uint8_t> m_out;
    size_t m_flagPos = 0;
    int m_flagBit = 8;
};

// Runs this long or longer become fill records; shorter ones are cheaper inside a literal record.
constexpr size_t kMinFillRun = 3;
constexpr size_t kMaxRecord = 255;

}  // namespace

std::optional<PackMethod> ParsePackMethod(std::string_view name) {
    if (name == "lzss") return PackMethod::Lzss;
    if (name == "rle") return PackMethod::RunLength;
    if (name == "stored") return PackMethod::Stored;
    return std::nullopt;
}

const char* PackMethodName(PackMethod method) {
    switch (method) {
        case PackMethod::Lzss:
            return "lzss";
        case PackMethod::RunLength:
            return "rle";
        case PackMethod::Stored:
            return "stored";
    }
    return "?";
}

uint64_t MaxPackInput(PackMethod method) {
    return method == PackMethod::RunLength ? ~PACK_RLE_FLAG : PACK_STORED_FLAG - 1;
}

std::optional<uint32_t> SizeWordFor(PackMethod method, uint64_t length) {
    if (length > MaxPackInput(method)) return std::nullopt;
    const auto word = static_cast<uint32_t>(length);
    switch (method) {
        case PackMethod::Lzss:
            return word;
        case PackMethod::RunLength:
            return word | PACK_RLE_FLAG;
        case PackMethod::Stored:
            return word | PACK_STORED_FLAG;
    }
    return std::nullopt;
}

std::vector<uint8_t> PackLzss(std::span<const uint8_t> input) {
    return LzssEncoder(input).Encode();
}

std::vector<uint8_t> PackRunLength(std::span<const uint8_t> input) {
    std::vector<uint8_t> out;
    out.reserve(input.size() + input.size() / kMaxRecord * 2 + 2);
    size_t literalStart = 0;
    size_t literalLength = 0;
    auto flushLiteral = [&] {
        if (literalLength == 0) return;
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(literalLength));
        out.insert(out.end(), input.begin() + static_cast<ptrdiff_t>(literalStart),
                   input.begin() + static_cast<ptrdiff_t>(literalStart + literalLength));
        literalLength = 0;
    };
    size_t i = 0;
    while (i < input.size()) {
        size_t run = 1;
        while (run < kMaxRecord && i + run < input.size() && input[i + run] == input[i])
            ++run;
        if (run >= kMinFillRun) {
            flushLiteral();
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(input[i]);
            i += run;
            continue;
        }
        for (size_t k = 0; k < run; ++k, ++i) {
            if (literalLength == 0) literalStart = i;
            if (++literalLength == kMaxRecord) flushLiteral();
        }
    }
    flushLiteral();
    return out;
}

std::vector<uint8_t> PackStored(std::span<const uint8_t> input) {
    return {input.begin(), input.end()};
}

std::optional<PackedBlock> PackBlock(std::span<const uint8_t> input, PackMethod method) {
    const auto sizeWord = SizeWordFor(method, input.size());
    if (!sizeWord) return std::nullopt;
    PackedBlock block;
    block.sizeWord = *sizeWord;
    switch (method) {
        case PackMethod::Lzss:
            block.bytes = PackLzss(input);
            break;
        case PackMethod::RunLength:
            block.bytes = PackRunLength(input);
            break;
        case PackMethod::Stored:
            block.bytes = PackStored(input);
            break;
    }
    return block;
}

std::optional<std::vector<uint8_t>> MakePackedFile(std::span<const uint8_t> input, PackMethod method) {
    auto block = PackBlock(input, method);
    if (!block) return std::nullopt;
    std::vector<uint8_t> file(4 + block->bytes.size());
    for (int k = 0; k < 4; ++k)
        file[k] = static_cast<uint8_t>(block->sizeWord >> (8 * k));
    if (!block->bytes.empty()) std::memcpy(file.data() + 4, block->bytes.data(), block->bytes.size());
    return file;
}

}  // namespace tsumugi::tool
