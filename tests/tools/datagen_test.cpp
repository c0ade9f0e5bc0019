// The placeholder data generator: the tree it writes against its manifest (every file, size,
// cell layout, decodable picture, clear sprite border, sound length), and the same bytes again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "tools/datagen/audio.h"
#include "tools/datagen/generate.h"
#include "tools/datagen/imagefile.h"
#include "tools/datagen/manifest.h"
#include "tools/archive/archivetool.h"
#include "tools/datagen/pack.h"
#include "library/core/archive.h"
#include "library/core/threadedfile.h"

namespace fs = std::filesystem;
using datagen::Entry;
using datagen::Kind;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which
// compares unequal to real content.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The full tree is made once per build of this test program and shared by its tests (CTest runs
// each test in its own process): a stamp names the program's size and time, a lock serialises.
const fs::path& GeneratedTree() {
  // The lambda runs once per process, on the first call, so the tests in one process share one
  // check of the stamp.
  static fs::path root = [] {
    fs::path dir = fs::absolute("datagen-tree");
    struct stat self {};
    // The stamp is the running program's size and modification time to the nanosecond, read
    // through /proc/self/exe, so a rebuilt test program no longer matches and the tree is made
    // again.
    stat("/proc/self/exe", &self);
    std::string stamp = std::to_string(self.st_size) + " " + std::to_string(self.st_mtim.tv_sec) + "." +
                        std::to_string(self.st_mtim.tv_nsec);
    // The lock file sits in the current folder beside the tree. flock blocks while another process
    // holds it, and if the file cannot be opened the code goes on without locking.
    int lock = open("datagen-tree.lock", O_CREAT | O_RDWR, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    // A missing stamp file reads as an empty line, which never equals a stamp, so a first run
    // always generates.
    std::ifstream in(dir / "stamp");
    std::string old;
    std::getline(in, old);
    if (old != stamp) {
      // The old tree is removed whole, so files that an earlier build wrote but this manifest
      // lacks cannot linger and trip the check for extra files.
      fs::remove_all(dir);
      datagen::Options options;
      options.outDir = dir.string();
      std::string error;
      if (!datagen::Generate(options, &error)) ADD_FAILURE() << error;
      // The stamp is written only after generation, so a run cut off partway leaves the old stamp
      // or none, and the next run starts over.
      std::ofstream(dir / "stamp") << stamp << "\n";
    }
    if (lock >= 0) close(lock);
    return dir;
  }();
  return root;
}

struct Mp3Info {
  long rate = 0;
  int channels = 0;
  int64_t samples = 0;
};

bool MeasureMp3(const fs::path& p, Mp3Info* info) {
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  if (!h) return false;
  // mpg123_scan parses the whole file so that mpg123_length gives an exact count rather than an
  // estimate.
  bool ok = mpg123_open(h, p.c_str()) == MPG123_OK && mpg123_scan(h) == MPG123_OK;
  int encoding = 0;
  if (ok) ok = mpg123_getformat(h, &info->rate, &info->channels, &encoding) == MPG123_OK;
  if (ok) info->samples = mpg123_length(h);
  mpg123_close(h);
  mpg123_delete(h);
  // mpg123_length reports failure as a negative value, so requiring more than zero samples rejects
  // that as well.
  return ok && info->samples > 0;
}

// Matches by substring, first whole sprite folders and then single names; the trailing dot in
// shot/player/1. matches 1.png but not 10.png.
bool SpriteFolder(const std::string& path) {
  for (const char* f : {"/img/shot/enemy/", "/img/item/", "/img/enemy/", "/img/player/"})
    if (path.find(f) != std::string::npos) return true;
  for (const char* f : {"shot/player/1.", "shot/player/2.", "shot/player/3.", "shot/player/4.", "shot/player/5.",
                        "lasersub", "bulletHit", "back/bet", "back/ELife.", "process/cursor"})
    if (path.find(f) != std::string::npos) return true;
  return false;
}

// Alpha is 0 on the outermost ring of pixels of the rectangle and above 0 somewhere inside.
void ExpectClearBorder(const datagen::Image& img, int x0, int y0, int w, int h, const std::string& what) {
  // Alpha is the fourth byte of each RGBA pixel. In a 192-wide picture, pixel (2, 1) has its alpha
  // at (1 * 192 + 2) * 4 + 3 = 779.
  auto alpha = [&](int x, int y) { return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3]; };
  int opaque = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      bool edge = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
      // Only the first failing border pixel is reported, so one bad sprite gives one message
      // instead of hundreds.
      if (edge && alpha(x, y) != 0) {
        ADD_FAILURE() << what << ": alpha " << int(alpha(x, y)) << " on the border at " << x << "," << y;
        return;
      }
      // Inside, a pixel counts as drawn only when its alpha is above 128.
      if (alpha(x, y) > 128) ++opaque;
    }
  EXPECT_GT(opaque, 0) << what << " is empty";
}

}  // namespace

TEST(DatagenManifest, RejectsMalformedRows) {
  // The header is row 1, so each case row is row 2, and every error must name that row.
  const std::string header = "path\tkind\twidth\theight\tcells\tsize_source\tused_by\tnotes\n";
  struct Case {
    const char* row;
    const char* why;
  } cases[] = {
      {"img/a.png\tpng\t8\t8\t\tstated\t\t\n", "outside Data/"},
      {"Data/../a.png\tpng\t8\t8\t\tstated\t\t\n", "outside Data/"},
      {"Data/a.png\tgif\t8\t8\t\tstated\t\t\n", "unknown kind"},
      {"Data/a.jpg\tpng\t8\t8\t\tstated\t\t\n", "extension"},
      {"Data/a.png\tpng\t\t8\t\tstated\t\t\n", "without a size"},
      {"Data/a.wav\twav\t8\t8\t\tn/a\t\t\n", "sound with a size"},
      {"Data/a.png\tpng\t64\t32\t2x2 of 32x32\tstated\t\t\n", "does not fill"},
      {"Data/a.png\tpng\t64\t32\t2 by 1\tstated\t\t\n", "bad cell layout"},
      {"Data/a.png\tpng\tx\t8\t\tstated\t\t\n", "bad size"},
      {"Data/a.png\tpng\t8\n", "fewer than six"},
  };
  for (const Case& c : cases) {
    std::vector<Entry> out;
    std::string error;
    EXPECT_FALSE(datagen::ParseManifest(header + c.row, &out, &error)) << c.row;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_NE(error.find("row 2"), std::string::npos) << error;
  }
  std::vector<Entry> out;
  std::string error;
  EXPECT_FALSE(datagen::ParseManifest(header + "Data/a.png\tpng\t8\t8\t\ts\t\t\nData/a.png\tpng\t8\t8\t\ts\t\t\n", &out, &error));
  EXPECT_NE(error.find("duplicate"), std::string::npos);
  // 16 cells of 32 make 512 across and 6 of 32 make 192 down, so this layout fills the picture. In
  // the rejected case, 2x2 of 32x32 needs 64 rows but the picture has 32.
  ASSERT_TRUE(datagen::ParseManifest(header + "Data/w.png\tpng\t512\t192\t16x6 of 32x32\tstated\t4.1\tkeys\n", &out, &error))
      << error;
  EXPECT_EQ(out[0].cellsAcross, 16);
  EXPECT_EQ(out[0].cellsDown, 6);
  EXPECT_EQ(out[0].cellWidth, 32);
  EXPECT_EQ(out[0].notes, "keys");
}

TEST(DatagenManifest, HoldsTheGamesFilesWithTheirStatedLayouts) {
  const auto& all = datagen::Manifest();
  std::map<Kind, int> kinds;
  std::map<std::string, const Entry*> byPath;
  for (const Entry& e : all) {
    ++kinds[e.kind];
    byPath[e.path] = &e;
  }
  // 631 + 31 + 28 + 20 gives 710 entries; of the 20 MP3s, the music test expects 19 tracks and one
  // effect.
  EXPECT_EQ(kinds[Kind::Png], 631);
  EXPECT_EQ(kinds[Kind::Jpg], 31);
  EXPECT_EQ(kinds[Kind::Wav], 28);
  EXPECT_EQ(kinds[Kind::Mp3], 20);
  struct Layout {
    const char* path;
    int w, h, across, down;
  } layouts[] = {
      {"Data/img/num/bonusNumList.png", 170, 96, 10, 4},     {"Data/img/process/wordList.png", 512, 192, 16, 6},
      {"Data/img/process/replayLevel.png", 128, 32, 4, 1},   {"Data/img/player/player1.png", 192, 96, 3, 2},
      {"Data/img/player/player2.png", 192, 96, 3, 2},        {"Data/img/process/Standard.jpg", 640, 480, 0, 0},
      {"Data/img/back/backsub1-1.png", 145, 480, 0, 0},      {"Data/img/back/stage1-01.jpg", 350, 3600, 0, 0},
      {"Data/img/back/stage7-01.jpg", 350, 7560, 0, 0},
  };
  // Undivided pictures list 0 cells across and down, so the cell loop in the tree test skips them.
  for (const Layout& l : layouts) {
    ASSERT_TRUE(byPath.count(l.path)) << l.path;
    const Entry& e = *byPath[l.path];
    EXPECT_EQ(e.width, l.w) << l.path;
    EXPECT_EQ(e.height, l.h) << l.path;
    EXPECT_EQ(e.cellsAcross, l.across) << l.path;
    EXPECT_EQ(e.cellsDown, l.down) << l.path;
  }
  // Both spellings of the sound folders that the game uses are real folders.
  for (const char* p : {"Data/sound/Player/shot.wav", "Data/sound/player/death.wav", "Data/sound/others/move.wav",
                        "Data/sound/Others/timecount.wav"})
    EXPECT_TRUE(byPath.count(p)) << p;
  // No path may contain _a.; together with the tree test's check for unlisted files, no such
  // picture can appear on disk.
  for (const Entry& e : all) EXPECT_EQ(e.path.find("_a."), std::string::npos) << e.path;
}

TEST(DatagenTree, HasEveryFileDecodableAtItsSize) {
  const fs::path& root = GeneratedTree();
  std::set<std::string> expected;
  for (const Entry& e : datagen::Manifest()) {
    expected.insert(e.path);
    fs::path p = root / e.path;
    ASSERT_TRUE(fs::is_regular_file(p)) << e.path;
    if (e.kind != Kind::Png && e.kind != Kind::Jpg) continue;
    std::vector<uint8_t> data = ReadAll(p);
    datagen::Image img;
    std::string error;
    if (e.kind == Kind::Png) {
      // Byte 25 is the IHDR colour type. It follows 8 signature bytes, the chunk length and type,
      // width, height and bit depth. Type 6 is truecolour with alpha.
      ASSERT_GT(data.size(), 26u);
      EXPECT_EQ(data[25], 6) << e.path << ": not RGBA";  // IHDR colour type
      ASSERT_TRUE(datagen::DecodePng(data, &img, &error)) << e.path << ": " << error;
    } else {
      ASSERT_TRUE(datagen::DecodeJpeg(data, &img, &error)) << e.path << ": " << error;
    }
    EXPECT_EQ(img.width, e.width) << e.path;
    EXPECT_EQ(img.height, e.height) << e.path;
    // A divided picture: every cell holds its own drawing (the keyboard's blank excepted).
    for (int cy = 0; cy < e.cellsDown; ++cy)
      for (int cx = 0; cx < e.cellsAcross; ++cx) {
        // The cell index is counted with 16 across, wordList's own width in cells; index 94 is row
        // 5, column 14.
        if (e.path.find("wordList") != std::string::npos && cy * 16 + cx == 94) continue;
        // Each cell is checked as its own rectangle, so a drawing that runs into a neighbouring
        // cell shows up as alpha on a border.
        ExpectClearBorder(img, cx * e.cellWidth, cy * e.cellHeight, e.cellWidth, e.cellHeight,
                          e.path + " cell " + std::to_string(cy * e.cellsAcross + cx));
      }
    // Undivided pictures in sprite folders need a clear border around the whole image; other
    // undivided pictures may be opaque to the edge.
    if (e.cellsAcross == 0 && SpriteFolder(e.path)) ExpectClearBorder(img, 0, 0, img.width, img.height, e.path);
  }
  // Nothing else: no companion alpha pictures, no half-written files.
  for (auto it = fs::recursive_directory_iterator(root / "Data"); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) {
      // generic_string gives forward slashes, which matches the Data/... form of manifest paths.
      EXPECT_TRUE(expected.count(fs::relative(it->path(), root).generic_string())) << it->path();
    }
}

TEST(DatagenTree, SoundEffectsAreShortDistinctPcm) {
  const fs::path& root = GeneratedTree();
  std::map<std::vector<uint8_t>, std::string> seen;
  for (const Entry& e : datagen::Manifest()) {
    if (e.kind != Kind::Wav) continue;
    std::vector<uint8_t> d = ReadAll(root / e.path);
    ASSERT_GE(d.size(), 44u) << e.path;
    // Little-endian reads at fixed offsets of the 44-byte header: format at 20, channels at 22,
    // rate at 24, bits per sample at 34, data length at 40.
    auto u16 = [&](size_t o) { return d[o] | d[o + 1] << 8; };
    auto u32 = [&](size_t o) { return static_cast<uint32_t>(u16(o) | u16(o + 2) << 16); };
    EXPECT_EQ(std::memcmp(d.data(), "RIFF", 4), 0) << e.path;
    EXPECT_EQ(std::memcmp(d.data() + 8, "WAVEfmt ", 8), 0) << e.path;
    EXPECT_EQ(u16(20), 1) << e.path << ": not PCM";
    EXPECT_EQ(u32(24), 44100u) << e.path;
    EXPECT_EQ(u16(34), 16) << e.path;
    uint32_t bytes = u32(40);
    // The data chunk must start at byte 44 and run exactly to the end of the file.
    EXPECT_EQ(bytes + 44, d.size()) << e.path;
    // Two bytes per 16-bit sample, then divided by channels and rate: 88200 data bytes in mono
    // make one second.
    double seconds = bytes / 2.0 / u16(22) / 44100;
    EXPECT_GT(seconds, 0.03) << e.path;
    EXPECT_LT(seconds, 2.0) << e.path;
    std::vector<uint8_t> pcm(d.begin() + 44, d.end());
    // Keyed by the sample bytes alone, so two effects with the same sound are caught whatever
    // their headers say.
    EXPECT_EQ(seen.count(pcm), 0u) << e.path << " sounds like " << seen[pcm];
    seen[pcm] = e.path;
  }
}

TEST(DatagenTree, MusicOutlastsItsLoopPoint) {
  const fs::path& root = GeneratedTree();
  // mpg123_init must run before MeasureMp3 creates any handle.
  ASSERT_EQ(mpg123_init(), MPG123_OK);
  int tracks = 0;
  for (const Entry& e : datagen::Manifest()) {
    if (e.kind != Kind::Mp3) continue;
    Mp3Info info;
    ASSERT_TRUE(MeasureMp3(root / e.path, &info)) << e.path;
    EXPECT_EQ(info.rate, 44100) << e.path;
    int track = datagen::TrackOfMusicFile(e.path);
    if (track < 0) {  // the one MP3 sound effect
      EXPECT_LT(info.samples, 44100 * 3) << e.path;
      continue;
    }
    ++tracks;
    EXPECT_GE(info.samples, 30 * 44100) << e.path;
    // The loop point is in samples; track 8 loops at 97461, so it needs more than 97461 + 441000 =
    // 538461 samples.
    EXPECT_GT(info.samples, datagen::LoopPointOfTrack(track) + 10 * 44100) << e.path;
  }
  EXPECT_EQ(tracks, 19);
  EXPECT_EQ(datagen::LoopPointOfTrack(8), 97461);
  EXPECT_EQ(datagen::LoopPointOfTrack(15), 639450);
  // A letter after the number still yields the track number, here 9.
  EXPECT_EQ(datagen::TrackOfMusicFile("Data/bgm/M009b.mp3"), 9);
}

TEST(DatagenTree, SecondRunWritesTheSameBytes) {
  const fs::path& first = GeneratedTree();
  fs::path second = fs::absolute("datagen-again");
  fs::remove_all(second);
  // A sample of every kind, on another number of threads: the largest background, the menu
  // backdrop, an ending, every sound effect, a looped and an unlooped track, every 7th PNG.
  int pngIndex = 0;
  datagen::Options options;
  options.outDir = second.string();
  // Equal bytes under a different thread count show that the output does not depend on how the
  // work is split.
  options.threads = 3;
  options.filter = [&pngIndex](const Entry& e) {
    // PNGs are picked by a running count: the first and every seventh after it. If each PNG
    // reaches the filter once, 91 of 631 are made, which with 28 WAVs and the named files passes
    // the 120 checked below.
    if (e.kind == Kind::Png) return pngIndex++ % 7 == 0;
    for (const char* p : {"stage4-01.jpg", "Standard.jpg", "ED2-6b.jpg", "M001.mp3", "M009a.mp3", "lifeup.mp3"})
      if (e.path.find(p) != std::string::npos) return true;
    return e.kind == Kind::Wav;
  };
  std::string error;
  ASSERT_TRUE(datagen::Generate(options, &error)) << error;
  int compared = 0;
  for (auto it = fs::recursive_directory_iterator(second / "Data"); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    fs::path rel = fs::relative(it->path(), second);
    // Each file from the second run is compared with the same relative path in the shared tree.
    EXPECT_TRUE(ReadAll(it->path()) == ReadAll(first / rel)) << rel << " differs between runs";
    ++compared;
  }
  EXPECT_GT(compared, 120);
  fs::remove_all(second);
}

TEST(DatagenTree, PackedVariantHoldsEveryFileUnderBothSpellings) {
  const fs::path& root = GeneratedTree();
  const std::string dat = (root / "Data.dat").string();
  ArchiveState state{};
  ASSERT_EQ(OpenArchiveStreamed(&state, dat.c_str(), datagen::kArchiveKeyString), 0);
  for (const Entry& e : datagen::Manifest()) {
    // Drops the leading Data/ and switches to backslashes for the archive lookup.
    std::string inner = e.path.substr(5);
    for (char& ch : inner)
      if (ch == '/') ch = '\\';
    ArchiveEntry entry;
    // Every manifest path must be found under its own spelling, the lower-case and capitalised
    // sound folder twins included.
    ASSERT_EQ(FindArchiveFileEntry(inner.c_str(), &state, &entry), 0) << inner;
    std::vector<uint8_t> data(entry.size);
    ASSERT_EQ(ReadArchiveMemberData(&state, entry, data.data()), 0) << inner;
    EXPECT_TRUE(data == ReadAll(root / e.path)) << inner << " differs from the plain tree";
  }
  CloseArchive(&state);
  // Closing the archive must leave no threaded-file worker running.
  EXPECT_EQ(ThreadFileLiveThreads(), 0);
  // The archive tool's listing: every file once, the case twins merged into one folder each.
  archivetool::KeyChoice key;
  key.kind = archivetool::KeyChoice::String;
  key.keyString = datagen::kArchiveKeyString;
  std::vector<archivetool::ListedEntry> listed;
  std::string why;
  ASSERT_EQ(archivetool::ListArchive(dat, key, &listed, &why), 0) << why;
  std::set<std::string> files, folders;
  for (const auto& l : listed) (l.directory ? folders : files).insert(l.path);
  EXPECT_EQ(files.size(), datagen::Manifest().size());
  // Each twin pair is listed under one spelling, sound/Player and sound/others, and the files from
  // the other spelling appear inside it.
  EXPECT_TRUE(folders.count("sound/Player/") && folders.count("sound/others/"));
  EXPECT_FALSE(folders.count("sound/player/") || folders.count("sound/Others/"));
  EXPECT_TRUE(files.count("sound/Player/death.wav") && files.count("sound/others/timecount.wav"));
  // Under another key it is no archive at all.
  EXPECT_EQ(OpenArchiveStreamed(&state, dat.c_str(), "other"), -1);
  // Packing the same tree again gives the same bytes.
  fs::path again = fs::absolute("datagen-again.dat");
  std::string error;
  // Repacking the shared tree must reproduce Data.dat byte for byte.
  ASSERT_TRUE(datagen::WritePackedData(root.string(), again.string(), &error)) << error;
  EXPECT_TRUE(ReadAll(again) == ReadAll(dat)) << "Data.dat differs between runs";
  fs::remove(again);
}

TEST(DatagenTree, ReportsAnUnwritableFolder) {
  datagen::Options options;
  // No folder can be created under /proc, so writing the one filtered file fails, and the error
  // must name that file.
  options.outDir = "/proc/datagen-cannot-write-here";
  options.filter = [](const Entry& e) { return e.path == "Data/sound/others/move.wav"; };
  std::string error;
  EXPECT_FALSE(datagen::Generate(options, &error));
  EXPECT_NE(error.find("Data/sound/others/move.wav"), std::string::npos) << error;
}
