// Writes the Data/ tree: every file of the manifest, made in parallel, the same bytes every run.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "tools/datagen/manifest.h"

namespace datagen {

struct Options {
  std::string outDir;             // the folder that receives Data/
  unsigned threads = 0;           // 0: one per processor
  std::string soundFont = SV_DATAGEN_SOUNDFONT;
  // Only entries for which this returns true are made (all when empty).
  std::function<bool(const Entry&)> filter;
  std::ostream* progress = nullptr;  // one line per kind of file, or nothing
  bool pack = true;                  // also write Data.dat (only for a whole tree: no filter)
};

// Makes one file's bytes.
bool MakeFile(const Entry& entry, const std::string& soundFont, std::vector<uint8_t>* bytes, std::string* error);

// Generates the tree; false with *error (naming the first failed file) when anything failed.
bool Generate(const Options& options, std::string* error);

}  // namespace datagen
