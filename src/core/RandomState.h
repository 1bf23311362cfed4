// The random pool's whole state (the generator and the 50 values), taken and put back as one, so that
// a fight kept beside a saved game draws after the load what it would have drawn without it.
#pragma once

#include <array>
#include <cstdint>

#include "core/ShellServices.h"

namespace tsumugi {

struct RandomPoolState {
    uint32_t generator = 1;
    std::array<int32_t, RANDOM_POOL_SIZE> pool{};
};

RandomPoolState CurrentRandomState();
void RestoreRandomState(const RandomPoolState& state);

}  // namespace tsumugi
