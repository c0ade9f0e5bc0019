// The packed variant of the tree: Data.dat, an archive of Data/'s contents under the game's key.
#pragma once

#include <string>

namespace datagen {

// The archive extension and key string that the game sets before it loads anything.
constexpr const char* kArchiveKeyString = "Wild7Ferns";

// Packs the manifest's files under root/Data into the archive file out. Folders whose names differ only
// in letter case ("Player" and "player") become one folder, spelled as first met: lookups in an
// archive ignore case, so both spellings resolve. False with *error on failure.
bool WritePackedData(const std::string& root, const std::string& out, std::string* error);

}  // namespace datagen
