// The game's entry point: finds the folder with the game's data, gives the window its icon, runs
// WinMain and turns its result into the exit status, saying why when the game cannot run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/shell/shell.h"
#include "library/core/report.h"
#include "library/core/window.h"

namespace {

namespace fs = std::filesystem;

bool HoldsGameData(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / "Data", error) || fs::exists(folder / "Data.dat", error);
}

// The game reads its data and keeps its score and replays in the working directory. Started from
// elsewhere (a desktop launcher, another folder), it moves to the program's own folder when the
// data is there; the names of the files stay as they are. Without data anywhere the game would
// only show a black screen: false, and the folders looked in are said.
bool EnterDataFolder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (!error && HoldsGameData(here)) return true;
    const fs::path own = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (!error && HoldsGameData(own)) {
        fs::current_path(own, error);
        if (!error) return true;
    }
    // The data generator is built beside the game (tools/datagen/ next to app/ in the build tree).
    const fs::path generator = own.parent_path() / "tools" / "datagen" / "sorvantel-datagen";
    const std::string where = here == own ? here.string() + " holds neither Data/ nor Data.dat"
                                          : "neither " + here.string() + " nor " + own.string() + " holds Data/ or Data.dat";
    std::fprintf(stderr,
                 "sorvantel: no game data: %s. scripts/play makes the data in run/ and starts the game there; or "
                 "run \"%s FOLDER\" and start the game in FOLDER\n",
                 where.c_str(), fs::exists(generator, error) ? generator.c_str() : "sorvantel-datagen");
    return false;
}

// The window's icon (id 101): the player's ship, pointing up, on a clear ground.
std::vector<uint32_t> ShipIcon(int size) {
    std::vector<uint32_t> pixels(size_t(size) * size_t(size), 0);
    const int mid = size / 2;
    for (int y = 2; y < size - 2; ++y) {
        const int half = (y - 2) * (mid - 2) / (size - 4); // the hull widens toward the tail
        for (int x = mid - half; x <= mid + half; ++x) {
            const bool edge = x == mid - half || x == mid + half || y == size - 3;
            const bool cockpit = x >= mid - 1 && x <= mid + 1 && y >= mid - 2 && y <= mid + 2;
            pixels[size_t(y) * size_t(size) + size_t(x)] =
                cockpit ? 0xFFFFD040u : edge ? 0xFF102060u : 0xFF60A0F0u;
        }
    }
    return pixels;
}

} // namespace

int main(int, char**) {
    if (!EnterDataFolder()) return 1;
    const std::vector<uint32_t> icon = ShipIcon(32);
    RegisterIconImage(101, icon.data(), 32, 32);
    const int result = WinMain(nullptr, nullptr, nullptr, 1);
    if (result != 0) {
        const std::string& why = GetStartFailure();
        std::fprintf(stderr, "sorvantel: the game library could not start%s%s\n", why.empty() ? "" : ": ",
                     why.c_str());
    }
    // -1 from WinMain: exit status 255.
    return result;
}
