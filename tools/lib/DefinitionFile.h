// Reading a game definition file by host path into the engine's globals (g_GameDef, g_DefTables),
// for the commands that need one to understand other files (save files, flag files), and finding the
// definition that belongs to a file inside a game folder.
#pragma once

#include <optional>
#include <string>

namespace tsumugi::tool {

// False with the reason in `error`; the globals are then reset.
bool LoadDefinitionFile(const std::string& hostPath, std::string& error);

// "ms.mhu" in the file's folder or the folder above it (a save file lies in GAME\SAVE), any case.
std::optional<std::string> FindDefinitionFor(const std::string& hostPath);

}  // namespace tsumugi::tool
