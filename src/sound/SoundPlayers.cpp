/*
 * Keeps the buffer state of each channel's player for the mode and decides, sound by sound,
 * whether a channel may start it. A buffered player moves from NotMade to Ready or Missing through
 * MakeBuffer, which asks the probe reader for the probe file that names the wanted format. Once
 * Missing, Admit refuses every sound on that player until a new SoundPlayers is built.
 * ResetModePlayers replaces the whole object, so a device reset clears every player's state.
 */
#include "sound/SoundPlayers.h"

#include <memory>

#include "platform/FileSystem.h"

namespace tsumugi {

namespace {
std::unique_ptr<SoundPlayers> g_ModePlayers;

// Probe files are a few bytes of silence; anything large is not one.
constexpr uint64_t kProbeFileReadLimit = 1u << 20;
}  // namespace

SoundPlayers::SoundPlayers(SoundMode mode, ProbeReader probe) : m_mode(mode), m_probe(std::move(probe)) {}

bool SoundPlayers::UsesBuffer(int channel) const {
    // The voice-effect channel is buffered in every mode; in DirectSound mode so is each channel
    // numbered from music to voice, which relies on their numeric order.
    if (channel == kVseChannel) return true;
    return m_mode == SoundMode::DirectSound && channel >= kMusicChannel && channel <= kVoiceChannel;
}

bool SoundPlayers::MakeBuffer(Player& p, int khz, int bytesPerSample, int channels, std::string& reason) {
    const auto name = ProbeWaveName(khz, bytesPerSample, channels);
    std::string error = "no probe file can name this format";
    std::optional<WaveFormat> format;
    // Without a reader, or without a probe name for the format, the default error text stays and
    // the player becomes Missing.
    if (name && m_probe) format = m_probe(*name, error);
    if (!format) {
        p.state = BufferState::Missing;
        reason = "the player has no sound buffer: probe file " + name.value_or("") + ": " + error;
        return false;
    }
    p.state = BufferState::Ready;
    p.khz = khz;
    p.bytesPerSample = bytesPerSample;
    p.channels = channels;
    return true;
}

bool SoundPlayers::Admit(int channel, int rate, int channels, std::string& reason) {
    // Out-of-range channels and players without a buffer are always admitted.
    if (channel < 0 || channel >= kSoundChannelCount || !UsesBuffer(channel)) return true;
    Player& p = m_players[static_cast<size_t>(channel)];
    // Every player, the voice player too, is first made in 44 kHz 16-bit mono.
    if (p.state == BufferState::NotMade && !MakeBuffer(p, 44, 2, 1, reason)) return false;
    if (p.state == BufferState::Missing) {
        if (reason.empty()) reason = "the player has no sound buffer (a probe file was missing or unusable)";
        return false;
    }
    // The rate is truncated to kHz (22050 gives 22). Example: a Ready 44 kHz mono player given a
    // 22050 Hz stereo sound is remade from the 22 kHz stereo probe; if that probe is missing, the
    // player turns Missing and refuses later sounds too.
    const int khz = rate / 1000;
    if (khz != p.khz || channels != p.channels || p.bytesPerSample != 2)
        return MakeBuffer(p, khz, 2, channels, reason);
    return true;
}

std::vector<int> SoundPlayers::SharedWith(int channel) const {
    // Other modes share nothing. In single-waveOut mode kSeChannel, for example, gets the music
    // and voice channels.
    if (m_mode != SoundMode::SingleWaveOut) return {};
    std::vector<int> others;
    for (int c : {kMusicChannel, kSeChannel, kVoiceChannel})
        if (c != channel) others.push_back(c);
    // A channel other than the three shared ones gets an empty list, even in single-waveOut mode.
    if (channel != kMusicChannel && channel != kSeChannel && channel != kVoiceChannel) return {};
    return others;
}

const char* SoundPlayers::PlayerState(int channel) const {
    if (channel < 0 || channel >= kSoundChannelCount) return "none";
    switch (m_players[static_cast<size_t>(channel)].state) {
        case BufferState::Ready:
            return "buffer";
        case BufferState::Missing:
            return "nobuffer";
        case BufferState::NotMade:
            break;
    }
    return "none";
}

std::optional<WaveFormat> ReadGameProbeFile(const std::string& name, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!platform::fs::Exists(name)) {
        error = "the file does not exist";
        return std::nullopt;
    }
    // The read is capped at 1 MiB, per kProbeFileReadLimit.
    if (!platform::fs::ReadFile(name, bytes, kProbeFileReadLimit)) {
        error = "the file cannot be read";
        return std::nullopt;
    }
    const auto wave = ParseWave(bytes, error);
    if (!wave) return std::nullopt;
    const WaveFormat& f = wave->format;
    // Only PCM with non-zero channels, rate and bits per sample is accepted as a probe format.
    if (f.formatTag != kWaveFormatPcm || f.channels == 0 || f.samplesPerSec == 0 || f.bitsPerSample == 0) {
        error = "the file's format is not a playable PCM format";
        return std::nullopt;
    }
    return f;
}

SoundPlayers* ModePlayers() {
    return g_ModePlayers.get();
}

void ResetModePlayers(std::optional<SoundMode> mode) {
    if (mode)
        g_ModePlayers = std::make_unique<SoundPlayers>(*mode, ReadGameProbeFile);
    else
        g_ModePlayers.reset();
}

}  // namespace tsumugi
