/*
 * Mixes five channels into the output buffer on request. Play and Stop swap sources under m_lock
 * from the main thread, and Mix holds the same lock for a whole call. Mix pulls each playing
 * channel through Pull, which reads the source directly or through the converter and calls
 * NextPass at the end of each pass, then scales it by VolumeGain into a 32-bit sum. Volumes and
 * the active mask are atomics, readable without the lock.
 */
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace tsumugi {

namespace {
constexpr size_t kBlockFrames = 1024;
constexpr int kMaxSourceChannels = 8;

bool ValidChannel(int channel) {
    return channel >= 0 && channel < kSoundChannelCount;
}
}  // namespace

float VolumeGain(int volume) {
    if (volume <= kVolumeSilent) return 0.0f;
    if (volume >= 0) return 1.0f;
    // Hundredths of a decibel to amplitude, 10^(v/2000): −2000 gives 0.1 and −600 about 0.5.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

Mixer::Mixer(EndNotice notice, PassNotice passNotice)
    : m_notice(std::move(notice)), m_passNotice(std::move(passNotice)) {
    m_channelBuffer.resize(kBlockFrames * platform::kAudioChannels);
    // Room for one block at up to kMaxSourceChannels source channels; Pull shrinks its block for
    // sources with more.
    m_sourceBuffer.resize(kBlockFrames * kMaxSourceChannels);
}

Mixer::~Mixer() = default;

bool Mixer::PrepareSource(Channel& ch) {
    ch.draining = false;
    ch.passFrames = 0;
    const bool direct =
        ch.source->Rate() == platform::kAudioRate && ch.source->Channels() == platform::kAudioChannels;
    ch.converting = !direct;
    if (direct) {
        ch.converter.Close();
        return true;
    }
    std::string error;
    return ch.converter.Open(ch.source->Rate(), ch.source->Channels(), error);
}

void Mixer::Play(int channel, std::unique_ptr<PcmSource> source, int loops, int volume,
                 std::unique_ptr<PcmSource> loopPart) {
    if (!ValidChannel(channel) || !source) return;
    // The replaced sources are moved out so they are destroyed after the lock is released, not
    // while the mixing thread waits.
    std::unique_ptr<PcmSource> oldSource, oldLoop;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Channel& ch = m_channels[channel];
        oldSource = std::move(ch.source);
        oldLoop = std::move(ch.loopPart);
        ch.source = std::move(source);
        ch.loopPart = std::move(loopPart);
        ch.loops = loops;
        ch.inLoopPart = false;
        ch.framesPlayed = 0;
        ch.volume.store(volume);
        // A loop count of 0, or a converter that fails to open, leaves the channel prepared but
        // silent; endPending is still set, so a later Stop gives the notice.
        ch.playing = loops != 0 && PrepareSource(ch);
        ch.endPending = true;
        UpdateActive();
    }
}

void Mixer::Stop(int channel) {
    if (!ValidChannel(channel)) return;
    std::unique_ptr<PcmSource> oldSource, oldLoop;
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Channel& ch = m_channels[channel];
        oldSource = std::move(ch.source);
        oldLoop = std::move(ch.loopPart);
        ch.converter.Close();
        ch.playing = false;
        notify = ch.endPending;
        ch.endPending = false;
        UpdateActive();
        // The notice runs with m_lock held, so it must not call back into the mixer or it
        // deadlocks.
        if (notify && m_notice) m_notice(channel);
    }
}

void Mixer::SetVolume(int channel, int volume) {
    if (ValidChannel(channel)) m_channels[channel].volume.store(volume);
}

int Mixer::Volume(int channel) const {
    return ValidChannel(channel) ? m_channels[channel].volume.load() : kVolumeSilent;
}

void Mixer::SetLoops(int channel, int loops) {
    if (!ValidChannel(channel)) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_channels[channel].loops = loops;
}

bool Mixer::IsPlaying(int channel) const {
    if (!ValidChannel(channel)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channels[channel].playing;
}

uint64_t Mixer::FramesPlayed(int channel) const {
    if (!ValidChannel(channel)) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channels[channel].framesPlayed;
}

bool Mixer::InLoopPart(int channel) const {
    if (!ValidChannel(channel)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channels[channel].inLoopPart;
}

void Mixer::UpdateActive() {
    uint32_t mask = 0;
    for (int i = 0; i < kSoundChannelCount; ++i)
        if (m_channels[i].playing) mask |= 1u << i;
    m_activeMask.store(mask);
}

// The source has ended its pass: the loop part takes over, or the source starts again while loops
// remain.  False when the sound is over.
bool Mixer::NextPass(int channel, Channel& ch) {
    // A pass that gave nothing would loop for ever on an empty source.
    if (ch.passFrames == 0) return false;
    if (ch.loopPart) {
        // Moving the loop part into source empties loopPart, so later passes rewind the loop part
        // itself. Loops are not spent here: with loops 3 the loop part plays three times after the
        // first part, with loops 1 once.
        ch.source = std::move(ch.loopPart);
        ch.inLoopPart = true;
        if (!PrepareSource(ch)) return false;
        if (m_passNotice) m_passNotice(channel, true);
        return true;
    }
    if (ch.loops != kEndlessLoops) {
        if (ch.loops <= 1) return false;
        --ch.loops;
    }
    if (!ch.source->Rewind()) return false;
    ch.draining = false;
    ch.passFrames = 0;
    if (ch.converting) ch.converter.Clear();
    if (m_passNotice) m_passNotice(channel, ch.inLoopPart);
    return true;
}

size_t Mixer::Pull(int channel, Channel& ch, int16_t* out, size_t frames) {
    size_t produced = 0;
    while (produced < frames) {
        int16_t* dst = out + produced * platform::kAudioChannels;
        const size_t room = frames - produced;
        if (!ch.converting) {
            const size_t n = ch.source->ReadFrames(dst, room);
            ch.passFrames += n;
            produced += n;
            // An empty read ends the pass; the loop goes on with the next pass or stops short of
            // the frames asked.
            if (n == 0 && !NextPass(channel, ch)) break;
            continue;
        }
        // Converted output is taken first; more source is read only when it is empty, and after a
        // flush its tail drains before the next pass starts.
        const size_t ready = ch.converter.Get(dst, room);
        produced += ready;
        if (ready == room) break;
        if (ready > 0) continue;
        if (ch.draining) {
            if (!NextPass(channel, ch)) break;
            continue;
        }
        const int channels = ch.source->Channels();
        // With 8 or fewer source channels this is 1024 frames; more channels give fewer, so the
        // buffer is not overrun.
        const size_t block = std::min(kBlockFrames, m_sourceBuffer.size() / static_cast<size_t>(channels));
        const size_t n = ch.source->ReadFrames(m_sourceBuffer.data(), block);
        ch.passFrames += n;
        if (n > 0) {
            if (!ch.converter.Put(m_sourceBuffer.data(), n)) break;
        } else {
            // At the end of the source the flush pushes out what the converter holds, and draining
            // marks that the next empty Get ends the pass.
            ch.converter.Flush();
            ch.draining = true;
        }
    }
    return produced;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> guard(m_lock);
    size_t done = 0;
    while (done < frames) {
        const size_t block = std::min(kBlockFrames, frames - done);
        int16_t* dst = out + done * platform::kAudioChannels;
        // A fresh zeroed 32-bit sum per block keeps five channels from wrapping before the clamp.
        std::array<int32_t, kBlockFrames * platform::kAudioChannels> acc{};
        for (int i = 0; i < kSoundChannelCount; ++i) {
            Channel& ch = m_channels[i];
            if (!ch.playing) continue;
            const size_t got = Pull(i, ch, m_channelBuffer.data(), block);
            ch.framesPlayed += got;
            const float gain = VolumeGain(ch.volume.load());
            for (size_t s = 0; s < got * platform::kAudioChannels; ++s)
                acc[s] += static_cast<int32_t>(std::lrint(m_channelBuffer[s] * gain));
            // Fewer frames than asked means the sound is over; clearing endPending makes its
            // notice come once per start.
            if (got < block) {
                ch.playing = false;
                ch.converter.Close();
                if (ch.endPending) {
                    ch.endPending = false;
                    if (m_notice) m_notice(i);
                }
            }
        }
        if (!m_muted.load())
            for (size_t s = 0; s < block * platform::kAudioChannels; ++s)
                dst[s] = static_cast<int16_t>(std::clamp<int32_t>(acc[s] + dst[s], -32768, 32767));
        done += block;
    }
    UpdateActive();
}

}  // namespace tsumugi
