// sorvantel-archive: packs a folder into a data archive, lists an archive, extracts one.
#include "tools/archive/archivetool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The usage text returns 2, apart from 1 for an operation that ran and failed.
int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  sorvantel-archive pack <folder> <archive> [--key TEXT | --plain] [--version 0-3] [--store]\n"
                 "  sorvantel-archive list <archive> [--key TEXT | --plain]\n"
                 "  sorvantel-archive extract <archive> <folder> [--key TEXT | --plain]\n"
                 "Without --key the library's built-in key is used; --plain writes an unscrambled archive.\n"
                 "The game's archive is Data.dat, packed from the contents of Data/ with the game's key.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Every command needs at least one positional argument after the command word.
    if (argc < 3) return Usage();
    std::string command = argv[1];
    std::vector<std::string> positional;
    archivetool::PackSettings settings;
    // Options may sit anywhere among the positionals and a later one overrides an earlier one. For
    // example, "--plain --key x" ends as String with "x".
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // A "--key" or "--version" with no following value fails the i + 1 < argc test. It then
        // reaches the "--" branch below and prints usage.
        if (arg == "--key" && i + 1 < argc) {
            settings.key.kind = archivetool::KeyChoice::String;
            settings.key.keyString = argv[++i];
        } else if (arg == "--plain") {
            settings.key.kind = archivetool::KeyChoice::Plain;
        } else if (arg == "--version" && i + 1 < argc) {
            char* end;
            // The *end test rejects trailing characters, so "2x" is refused, and the range test
            // keeps only 0 to 3.
            long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < 0 || v > 3) return Usage();
            settings.version = static_cast<int>(v);
        } else if (arg == "--store") {
            settings.compress = false;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    std::string error;
    // The count of positionals picks the form. "list" ignores --version and --store, and only
    // "pack" reads them.
    if (command == "pack" && positional.size() == 2) {
        if (archivetool::PackFolder(positional[0], positional[1], settings, &error) == 0) return 0;
    } else if (command == "list" && positional.size() == 1) {
        std::vector<archivetool::ListedEntry> entries;
        if (archivetool::ListArchive(positional[0], settings.key, &entries, &error) == 0) {
            for (const auto& e : entries) {
                // The 0xFFFFFFFF value is what ListedEntry documents for stored entries. Those
                // entries print "stored" instead of a packed size.
                if (e.directory) std::printf("%12s  %12s  %s\n", "-", "-", e.path.c_str());
                else if (e.packedSize == 0xFFFFFFFFu) std::printf("%12u  %12s  %s\n", e.size, "stored", e.path.c_str());
                else std::printf("%12u  %12u  %s\n", e.size, e.packedSize, e.path.c_str());
            }
            return 0;
        }
    } else if (command == "extract" && positional.size() == 2) {
        if (archivetool::ExtractArchive(positional[0], settings.key, positional[1], &error) == 0) return 0;
    } else {
        return Usage();
    }
    // This line is reached only when a matching command ran and returned nonzero, with its reason
    // left in error.
    std::fprintf(stderr, "sorvantel-archive: %s\n", error.c_str());
    return 1;
}
