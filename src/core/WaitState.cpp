#include "core/WaitState.h"

namespace tsumugi {

int32_t g_WaitState = 0;

}  // namespace tsumugi
