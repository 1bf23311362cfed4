// Sound files as the channels open them: Ogg Vorbis first, else WAV through libsndfile (PCM and
// MS-ADPCM), and every damaged or unknown file refused with a reason instead of played as noise.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/OggSample.h"
#include "sound/PcmSource.h"
#include "support/TempDir.h"

namespace tsumugi {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian: low byte first.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// Low half first, so the four bytes are little-endian too.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A RIFF WAVE file with the given format tag and 16-bit mono samples.
Bytes Wave(uint16_t tag, const std::vector<int16_t>& samples, uint32_t rate = 22050) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: 4 for WAVE, 24 for the fmt chunk and 8 for the data
    // header make 36, plus 2 bytes per sample. Six samples give 48.
    Put32(b, 36 + static_cast<uint32_t>(samples.size() * 2));
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<uint8_t>(c));
    Put32(b, 16);
    Put16(b, tag);
    // One channel, so byte rate rate * 2 and block align 2 follow from 16-bit mono.
    Put16(b, 1);
    Put32(b, rate);
    Put32(b, rate * 2);
    Put16(b, 2);
    Put16(b, 16);
    for (char c : std::string("data"))
        b.push_back(static_cast<uint8_t>(c));
    Put32(b, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

std::string Write(const test::TempDir& dir, const std::string& name, const Bytes& bytes) {
    const std::string path = dir.PathOf(name);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<int16_t> ReadAll(PcmSource& source) {
    std::vector<int16_t> all, block(4096 * source.Channels());
    // Reads 4096-frame blocks until ReadFrames gives 0, keeping n * Channels() samples of each.
    while (size_t n = source.ReadFrames(block.data(), 4096))
        all.insert(all.end(), block.begin(), block.begin() + n * source.Channels());
    return all;
}

TEST(SoundFile, PcmWaveIsReadSampleForSampleAndRewinds) {
    test::TempDir dir;
    // 32767 and -32768 show that samples pass unscaled. Tag 1 is PCM.
    const std::vector<int16_t> samples = {0, 100, -100, 32767, -32768, 5};
    std::string error;
    auto source = OpenSoundFile(Write(dir, "a.wav", Wave(1, samples)), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Rate(), 22050);
    EXPECT_EQ(source->Channels(), 1);
    EXPECT_EQ(ReadAll(*source), samples);
    ASSERT_TRUE(source->Rewind());
    EXPECT_EQ(ReadAll(*source), samples);
}

TEST(SoundFile, MsAdpcmWaveDecodesCloseToWhatWasEncoded) {
    test::TempDir dir;
    const std::string path = dir.PathOf("adpcm.wav");
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    // 0.2 s at 22050 Hz of a 441 Hz tone is 50 samples per period, at amplitude 8000.
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 441.0 * static_cast<double>(i) / 22050));
    sf_writef_short(out, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(out);
    std::string error;
    auto source = OpenSoundFile(path, error);
    ASSERT_TRUE(source) << error;
    const auto decoded = ReadAll(*source);
    // The decoder may give at least as many samples as were written, so only the first 4410 are
    // compared.
    ASSERT_GE(decoded.size(), tone.size());
    double worst = 0;
    for (size_t i = 0; i < tone.size(); ++i)
        worst = std::max(worst, std::abs(double(decoded[i]) - tone[i]));
    EXPECT_LT(worst, 800.0) << "4-bit ADPCM follows a smooth tone closely";
}

TEST(SoundFile, OggVorbisIsPreferredAndKeepsItsFormat) {
    test::TempDir dir;
    std::string error;
    auto ogg = tool::MakeOggTone({32000, 2, 0.2, 440.0}, error);
    ASSERT_TRUE(ogg) << error;
    auto source = OpenSoundFile(Write(dir, "m.ogg", *ogg), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Rate(), 32000);
    EXPECT_EQ(source->Channels(), 2);
    // 0.2 s at 32000 Hz is 6400 frames. ReadAll returns samples, two per frame, hence the division
    // by 2.
    EXPECT_NEAR(static_cast<double>(ReadAll(*source).size()) / 2, 6400.0, 64.0);
}

TEST(SoundFile, DamagedOrUnknownFilesAreRefusedWithAReason) {
    test::TempDir dir;
    Bytes truncated = Wave(1, {1, 2, 3});
    // 20 bytes stop right after the fmt chunk's header, before its fields.
    truncated.resize(20);
    Bytes notRiff = Wave(1, {1, 2, 3});
    notRiff[0] = 'X';
    std::string error;
    auto ogg = tool::MakeOggTone({44100, 1, 0.2, 440.0}, error);
    ASSERT_TRUE(ogg) << error;
    // The first 60 bytes of an otherwise valid Ogg file.
    Bytes brokenOgg(ogg->begin(), ogg->begin() + 60);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    for (const Case& c :
         {Case{"unknown-tag.wav", Wave(0x1234, {1, 2, 3})}, Case{"truncated.wav", truncated},
          Case{"not-riff.wav", notRiff}, Case{"empty.wav", Bytes{}}, Case{"broken.ogg", brokenOgg}}) {
        // The error is cleared for each case, so any reason found belongs to that file.
        error.clear();
        EXPECT_EQ(OpenSoundFile(Write(dir, c.name, c.bytes), error), nullptr) << c.name;
        EXPECT_NE(error, "") << c.name;
    }
    error.clear();
    // A path that was never written.
    EXPECT_EQ(OpenSoundFile(dir.PathOf("missing.wav"), error), nullptr);
    EXPECT_NE(error, "");
}

TEST(SoundFile, AnOggWindowPastItsFileIsRefused) {
    test::TempDir dir;
    std::string error;
    auto ogg = tool::MakeOggTone({44100, 1, 0.2, 440.0}, error);
    ASSERT_TRUE(ogg) << error;
    const std::string path = Write(dir, "clip.bin", *ogg);
    EXPECT_NE(OpenOggWindow(path, 0, ogg->size(), error), nullptr) << error;
    error.clear();
    // A window whose bounds pass the file's end is refused, while the whole file as a window
    // opens.
    EXPECT_EQ(OpenOggWindow(path, 10, ogg->size() + 100, error), nullptr);
    EXPECT_NE(error, "");
}

}  // namespace
}  // namespace tsumugi
