// One call that gives a clean engine: every subsystem's reset, in dependency order.  Used at start-up
// and by tests that run several engines in one process.
#pragma once

namespace tsumugi {

void ResetEngine();

}  // namespace tsumugi
