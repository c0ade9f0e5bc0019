// The list of every file the game loads from Data/: path, kind, picture size and cell layout.
// The list is compiled in from manifest.tsv (one row per file, tab-separated, header first).
#pragma once

#include <string>
#include <vector>

namespace datagen {

enum class Kind { Png, Jpg, Wav, Mp3 };

struct Entry {
  std::string path;        // "Data/img/..." with '/' separators
  Kind kind = Kind::Png;
  int width = 0;           // pictures only; 0 for sounds
  int height = 0;
  int cellsAcross = 0;     // cell layout of divided pictures, 0 when not divided
  int cellsDown = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  std::string sizeSource;  // "stated", "inferred", "guess" or "n/a"
  std::string usedBy;
  std::string notes;
};

// Parses manifest text; on a malformed row returns false and says which row in *error.
bool ParseManifest(const std::string& text, std::vector<Entry>* out, std::string* error);

// The compiled-in manifest (parsed once; aborts the program if it is malformed, which the
// build's own tests rule out).
const std::vector<Entry>& Manifest();

const char* KindName(Kind kind);

// File name without folders and extension: "Data/img/num/numberR0.png" -> "numberR0".
std::string Stem(const std::string& path);

}  // namespace datagen
