// Where the engine's "SAVE\" folder lies on the host: in the game folder, as the game expects, unless a
// folder was given for it (--save-dir, TSUMUGI_SAVE_DIR) because the game folder cannot be written.
// Only the files of that one folder are reachable: a name with another folder or more components is
// refused, so no name from game data can reach a file outside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tsumugi {

// "" puts the save folder back into the game folder.
void SetSaveFolder(std::string hostDir);
const std::string& SaveFolderOverride();

// The host folder standing for "SAVE\"; with `create` it is made when missing.  nullopt when it does
// not exist (and was not to be made) or cannot be made.
std::optional<std::string> SaveFolderPath(bool create);

// The host path of a file of the save folder named as the engine names it ("SAVE\SaveData.SAV");
// with `create` the folder is made when missing.  nullopt for any other name or a missing folder.
std::optional<std::string> SaveFilePath(std::string_view engineName, bool create);

}  // namespace tsumugi
