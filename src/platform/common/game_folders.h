// Where the game reads its resources and keeps the files it writes.
#pragma once

#include <string>

namespace zintaro::platform {

struct GameFolders {
  std::string resources;   // holds Game_Sprite/, Game_Animation/ and Game_Sound/
  std::string data;        // settings.dat, aids.txt, highscores.dat, save.dat, the lock
  bool installed = false;  // the resources are those of an installed prefix
};

// The folders for a game folder named by --home or $ZINTARO_HOME (`home`, empty for none) and
// for the program lying in `executableFolder`. A named game folder holds both. Otherwise the
// resources are beside the program (a build folder) or, when they are not, in the folder that
// `installedResources` names relative to the program's (an installed prefix: ../share/zintaro
// beside bin/). The files stay beside a program in a folder it may write; an installed one, or
// one in a folder it may not write, keeps them in the user's data folder:
// $XDG_DATA_HOME/zintaro, by default $HOME/.local/share/zintaro (`xdgDataHome` and `userHome`
// are the two variables, null when unset).
GameFolders ChooseGameFolders(const std::string& home, const std::string& executableFolder,
                              const std::string& installedResources, const char* xdgDataHome,
                              const char* userHome);

// Makes the data folder when it is missing. False, with the reason in `error`, when it cannot
// be made or written.
bool PrepareDataFolder(const std::string& folder, std::string& error);

}  // namespace zintaro::platform
