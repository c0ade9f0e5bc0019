// The game's entry point: finds the folder with the game's data, gives the window its icon, runs
// WinMain and turns its result into the exit status.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "game/shell/shell.h"
#include "library/core/window.h"

namespace {

namespace fs = std::filesystem;

bool HoldsGameData(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / "Data", error) || fs::exists(folder / "Data.dat", error);
}

// The game reads its data and keeps its score and replays in the working directory. Started from
// elsewhere (a desktop launcher, another folder), it moves to the program's own folder when the
// data is there; the names of the files stay as they are.
void EnterDataFolder() {
    if (HoldsGameData(fs::current_path())) return;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (!error && HoldsGameData(folder)) fs::current_path(folder, error);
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
    EnterDataFolder();
    const std::vector<uint32_t> icon = ShipIcon(32);
    RegisterIconImage(101, icon.data(), 32, 32);
    const int result = WinMain(nullptr, nullptr, nullptr, 1);
    if (result != 0) std::fprintf(stderr, "sorvantel: the game library could not start\n");
    // -1 from WinMain: exit status 255.
    return result;
}
