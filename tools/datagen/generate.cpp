// The generator's driver: a pool of worker threads per kind of file, each with its own font.
#include "tools/datagen/generate.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tools/datagen/art.h"
#include "tools/datagen/audio.h"
#include "tools/datagen/font.h"
#include "tools/datagen/pack.h"

namespace datagen {

namespace fs = std::filesystem;

namespace {

// Pictures need a loaded label font; sounds do not. An mp3 that TrackOfMusicFile maps to a track
// number of 0 or more is rendered as music with the sound font, any other mp3 as a sound effect.
bool MakeFileWithFont(const Entry& e, Font& font, const std::string& soundFont, std::vector<uint8_t>* bytes,
                      std::string* error) {
  switch (e.kind) {
    case Kind::Png:
    case Kind::Jpg:
      if (!font.ok()) {
        *error = "no label font (install fonts-dejavu-core or fonts-ipafont-gothic)";
        return false;
      }
      return MakePicture(e, font, bytes, error);
    case Kind::Wav: return MakeSoundEffect(e, bytes, error);
    case Kind::Mp3: {
      int track = TrackOfMusicFile(e.path);
      if (track >= 0) return MakeMusicTrack(track, soundFont, bytes, error);
      return MakeSoundEffect(e, bytes, error);
    }
  }
  // Only reached for a Kind value outside the four cases.
  return false;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  // A failure to create the folders is not reported here; it shows up as the failed write below.
  fs::create_directories(path.parent_path(), ec);
  // Write under a temporary name and rename, so an interrupted run leaves no half file.
  fs::path tmp = path;
  tmp += ".part";
  {
    // The inner scope closes the stream before the rename, so the bytes are flushed and the file
    // closed when it takes its final name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write " + tmp.string();
      return false;
    }
  }
  // The rename replaces a file left by an earlier run under the final name.
  fs::rename(tmp, path, ec);
  if (ec) {
    *error = "cannot rename " + tmp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

// Opens a Font of its own for each call, for making one file outside the thread pool.
bool MakeFile(const Entry& e, const std::string& soundFont, std::vector<uint8_t>* bytes, std::string* error) {
  Font font(FindLabelFontFile());
  return MakeFileWithFont(e, font, soundFont, bytes, error);
}

bool Generate(const Options& options, std::string* error) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  const std::vector<Entry>& all = Manifest();
  const std::string fontFile = FindLabelFontFile();
  // hardware_concurrency may report 0, hence the floor of one thread.
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  fs::path root = fs::absolute(options.outDir);

  std::mutex errorLock;
  std::string firstError;
  size_t totalFiles = 0;
  uint64_t totalBytes = 0;
  // The longest kind first, so that the music's few long jobs overlap least with idle threads.
  const Kind order[4] = {Kind::Mp3, Kind::Jpg, Kind::Png, Kind::Wav};
  // Kinds run one after another: each gets its own pool, joined before the next kind starts.
  for (Kind kind : order) {
    std::vector<const Entry*> jobs;
    for (const Entry& e : all)
      if (e.kind == kind && (!options.filter || options.filter(e))) jobs.push_back(&e);
    if (jobs.empty()) continue;
    const auto kindStart = Clock::now();
    // The shared index hands out jobs: each fetch-and-increment gives one worker one job, so no
    // job is made twice.
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> bytesWritten{0};
    auto worker = [&] {
      // Each worker opens its own Font, since faces are not shared between threads, and reuses one
      // byte buffer for all its jobs.
      Font font(fontFile);
      std::vector<uint8_t> bytes;
      for (size_t i; (i = next++) < jobs.size();) {
        std::string why;
        bytes.clear();
        bool ok = MakeFileWithFont(*jobs[i], font, options.soundFont, &bytes, &why) &&
                  WriteFile(root / jobs[i]->path, bytes, &why);
        if (!ok) {
          std::lock_guard<std::mutex> hold(errorLock);
          if (firstError.empty()) firstError = jobs[i]->path + ": " + why;
          // Moving the index past the end makes the other workers stop at their next fetch; files
          // already in progress still finish, and only the first error is kept.
          next = jobs.size();
          return;
        }
        // Counts only files that were made and written.
        bytesWritten += bytes.size();
      }
    };
    std::vector<std::thread> pool;
    // Example: 16 threads and 3 jobs give n = 3; the calling thread is one of the workers, so only
    // n - 1 threads are started.
    unsigned n = static_cast<unsigned>(std::min<size_t>(threads, jobs.size()));
    for (unsigned k = 1; k < n; ++k) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    // firstError is read after all joins, so no lock is needed here.
    if (!firstError.empty()) {
      *error = firstError;
      return false;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - kindStart).count();
    totalFiles += jobs.size();
    totalBytes += bytesWritten;
    if (options.progress) {
      char line[160];
      std::snprintf(line, sizeof line, "%-4s %4zu files  %8.1f MB  %6.2f s\n", KindName(kind), jobs.size(),
                    bytesWritten / 1e6, seconds);
      *options.progress << line << std::flush;
    }
  }
  // A filtered run writes only part of the tree, so Data.dat is made only for a complete one,
  // written into the output folder next to Data/.
  if (options.pack && !options.filter) {
    const auto packStart = Clock::now();
    if (!WritePackedData(root.string(), (root / "Data.dat").string(), error)) return false;
    if (options.progress) {
      char line[600];
      std::snprintf(line, sizeof line, "dat     1 file   %8.1f MB  %6.2f s  %s (key \"%s\")\n",
                    fs::file_size(root / "Data.dat") / 1e6,
                    std::chrono::duration<double>(Clock::now() - packStart).count(),
                    (root / "Data.dat").string().c_str(), kArchiveKeyString);
      *options.progress << line << std::flush;
    }
  }
  if (options.progress) {
    char line[512];
    // The summary counts only the files of the manifest, not Data.dat.
    std::snprintf(line, sizeof line, "wrote %zu files (%.1f MB) under %s in %.2f s with %u threads\n", totalFiles,
                  totalBytes / 1e6, (root / "Data").string().c_str(),
                  std::chrono::duration<double>(Clock::now() - started).count(), threads);
    *options.progress << line << std::flush;
  }
  return true;
}

}  // namespace datagen
