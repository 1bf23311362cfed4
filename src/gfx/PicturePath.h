// Picture names as the engine opens them: every name the scenario or a screen gives is looked up in
// the game's CG folder.
#pragma once

#include <string>
#include <string_view>

namespace tsumugi {

// "CG\" + name.
inline std::string MakePicturePath(std::string_view name) {
    return "CG\\" + std::string(name);
}

}  // namespace tsumugi
