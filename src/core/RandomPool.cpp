// The random pool: 50 values drawn from the C library generator and stirred on every timer tick and
// wait turn, so that the numbers the scenario draws depend on how long the player took.
#include "core/RandomState.h"
#include "core/ShellServices.h"
#include "platform/Platform.h"

namespace tsumugi {

std::array<int32_t, RANDOM_POOL_SIZE> g_RandomPool{};

namespace {
// The 15-bit linear congruential generator of the C library the game was built with; keeping its
// constants keeps the sequence a seed gives.
uint32_t g_CRandState = 1;
}  // namespace

void SeedCRand(uint32_t seed) {
    g_CRandState = seed;
}

int32_t CRand() {
    g_CRandState = g_CRandState * 214013u + 2531011u;
    return static_cast<int32_t>((g_CRandState >> 16) & 0x7FFF);
}

int32_t Random(int32_t n) {
    if (n == 0) {
        SeedCRand(platform::Sys().TimeMs() & 0xFFFF);
        for (auto& entry : g_RandomPool) {
            for (int k = 0; k < CRand() % RANDOM_POOL_SIZE; ++k)
                entry = CRand();
        }
        return 0;
    }
    if (n < 0) return 0;  // no range to draw from
    const int i = CRand() % RANDOM_POOL_SIZE;
    const int32_t result = g_RandomPool[i] % n;
    for (int count = 1; count < CRand() % RANDOM_POOL_SIZE + 10; ++count) {
    }
    g_RandomPool[i] = CRand();
    return result;
}

RandomPoolState CurrentRandomState() {
    return {g_CRandState, g_RandomPool};
}

void RestoreRandomState(const RandomPoolState& state) {
    g_CRandState = state.generator;
    g_RandomPool = state.pool;
}

}  // namespace tsumugi
