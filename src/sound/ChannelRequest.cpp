/*
 * Turns an engine path into sound on one mixer channel. The name is resolved to a host file and
 * opened as a PcmSource, the sound mode's player is asked to admit that source's rate and channel
 * count, and an optional loop part is opened before both go to the mixer. Each failure goes
 * through SoundWarning with its stage: "open", "player" or "loop part".
 */
#include "sound/ChannelRequest.h"

#include "platform/FileSystem.h"
#include "sound/PcmSource.h"
#include "sound/SoundDevice.h"
#include "sound/SoundPlayers.h"

namespace tsumugi {

namespace {

std::unique_ptr<PcmSource> OpenGameSound(const std::string& enginePath, std::string& error) {
    const auto host = platform::fs::Resolve(enginePath);
    if (!host) {
        error = "the file does not exist";
        return nullptr;
    }
    return OpenSoundFile(*host, error);
}

}  // namespace

bool AdmitOnModePlayer(int channel, const PcmSource& source, const std::string& what) {
    SoundPlayers* players = ModePlayers();
    // Without a sound-mode player there is nothing to refuse, so the sound is admitted.
    if (!players) return true;
    std::string reason;
    if (!players->Admit(channel, source.Rate(), source.Channels(), reason)) {
        SoundWarning("player", what, reason);
        return false;
    }
    // The single player ends the sound in play before it takes the new one.
    if (Mixer* mixer = SoundMixer())
        for (int other : players->SharedWith(channel))
            if (mixer->IsPlaying(other)) mixer->Stop(other);
    return true;
}

bool PlayOnChannel(int channel, const std::string& enginePath, int loops, int volume,
                   const std::string& loopPath) {
    if (!OpenSoundDevice()) return false;
    std::string error;
    auto source = OpenGameSound(enginePath, error);
    if (!source) {
        SoundWarning("open", enginePath, error);
        return false;
    }
    if (!AdmitOnModePlayer(channel, *source, enginePath)) return false;
    std::unique_ptr<PcmSource> loopPart;
    if (!loopPath.empty()) {
        loopPart = OpenGameSound(loopPath, error);
        // Without its loop part the track plays its first part once and ends.
        if (!loopPart) {
            SoundWarning("loop part", loopPath, error);
            // A loop count of 0 (prepared, not started) is kept; any other becomes 1, so even
            // endless 255 plays the first part once.
            loops = loops == 0 ? 0 : 1;
        }
    }
    SoundMixer()->Play(channel, std::move(source), loops, volume, std::move(loopPart));
    return true;
}

}  // namespace tsumugi
