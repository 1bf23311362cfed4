// The players that serve the mixer's channels in each sound mode, and what a player lets through.
// DirectSound mode: one player per channel (music, voice effects, sound effects, voices), each with a
// sound buffer whose format is read from a probe file — "VOICES\vA440201.wav" when it is made, the
// probe file of a sound's own format when a sound of another format comes.  A player whose probe file
// is missing or unusable has no buffer and, from then on, plays nothing.  Three-waveOut mode: music,
// effects and voices each on a player of their own.  Single-waveOut mode: music, effects and voices
// share one player, so a new sound on any of them ends the one in play; that player has no voice table,
// so voices are not heard.  The voice-effect channel is always a DirectSound player.  A movie's sound
// is not one of these players and is always let through.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sound/Mixer.h"
#include "sound/ProbeWave.h"
#include "sound/SoundDevice.h"

namespace tsumugi {

class SoundPlayers {
  public:
    // Reads a probe file by its engine name; nullopt with the reason when it is missing or unusable.
    using ProbeReader = std::function<std::optional<WaveFormat>(const std::string& name, std::string& error)>;

    SoundPlayers(SoundMode mode, ProbeReader probe);

    // Whether `channel` may start a sound of `rate` Hz with `channels` channels (16-bit samples, as the
    // decoders give them).  A DirectSound player is made on its first request and reformatted to the
    // sound's format; false with the reason when the player has no buffer.
    bool Admit(int channel, int rate, int channels, std::string& reason);
    // The channels whose sound a new sound on `channel` ends first (the shared player of single-waveOut
    // mode); empty in the other modes.
    std::vector<int> SharedWith(int channel) const;
    // Whether voices can be opened at all (not on the single player, which has no voice table).
    bool HasVoiceTable() const { return m_mode != SoundMode::SingleWaveOut; }
    // Whether the channel is served by a DirectSound player in this mode.
    bool UsesBuffer(int channel) const;
    // For the state dump: "none" (not made yet), "buffer" or "nobuffer".
    const char* PlayerState(int channel) const;

    SoundMode Mode() const { return m_mode; }

  private:
    enum class BufferState { NotMade, Ready, Missing };
    struct Player {
        BufferState state = BufferState::NotMade;
        int khz = 44, bytesPerSample = 2, channels = 1;
    };
    bool MakeBuffer(Player& p, int khz, int bytesPerSample, int channels, std::string& reason);

    SoundMode m_mode;
    ProbeReader m_probe;
    std::array<Player, kSoundChannelCount> m_players{};
};

// Reads and parses a probe file of the game folder.
std::optional<WaveFormat> ReadGameProbeFile(const std::string& name, std::string& error);

// The players of the open device's mode; null while the device is not open.
SoundPlayers* ModePlayers();
// Made by the device when it settles the mode, dropped when it is reset.
void ResetModePlayers(std::optional<SoundMode> mode);

}  // namespace tsumugi
