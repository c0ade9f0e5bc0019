// sorvantel-datagen: writes the placeholder Data/ tree into the folder given.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/datagen/contactsheet.h"
#include "tools/datagen/generate.h"

// Exit status is 0 on success or help, 1 when making or writing files fails, and 2 for bad usage.
int main(int argc, char** argv) {
  const char* usage =
      "usage: sorvantel-datagen [--threads N] OUTPUT_FOLDER\n"
      "       sorvantel-datagen --contact-sheet FOLDER FILTER OUT_PREFIX\n"
      "Writes OUTPUT_FOLDER/Data/ with every picture, sound and music file the game loads.\n"
      "--contact-sheet draws the pictures under FOLDER whose path contains FILTER into\n"
      "OUT_PREFIX-1.png, OUT_PREFIX-2.png, ...\n";
  // The contact-sheet mode needs exactly four words after the program name; any other count falls
  // through to generation parsing.
  if (argc == 5 && std::strcmp(argv[1], "--contact-sheet") == 0) {
    std::string error;
    int pages = datagen::WriteContactSheets(argv[2], argv[3], argv[4], &error);
    if (pages < 0) {
      std::fprintf(stderr, "sorvantel-datagen: %s\n", error.c_str());
      return 1;
    }
    std::printf("%d page(s)\n", pages);
    return 0;
  }
  datagen::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      // A non-numeric count gives 0, which means one thread per processor; "--threads" as the last
      // word falls through to the usage error.
      options.threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (options.outDir.empty() && argv[i][0] != '-') {
      options.outDir = argv[i];
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (options.outDir.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  // Progress is printed only by the command line; Options defaults to none.
  options.progress = &std::cout;
  std::string error;
  if (!datagen::Generate(options, &error)) {
    std::fprintf(stderr, "sorvantel-datagen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
