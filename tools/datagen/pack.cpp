// Data.dat: the generated tree packed with the library's archive builder.
#include "tools/datagen/pack.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "library/core/archivepack.h"
#include "tools/datagen/manifest.h"

namespace datagen {

namespace fs = std::filesystem;

namespace {

// A fixed time stamp (2026-01-01 00:00 UTC as a FILETIME), so the archive is the same every run.
constexpr uint64_t kStamp = 134115264000000000ull;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Returns the existing folder child whose name matches case-insensitively, or appends a new one
// with the fixed stamp. The pointer points into parent->children, so each manifest entry walks
// down again from top rather than keeping it.
ArchivePackNode* ChildFolder(ArchivePackNode* parent, const std::string& name) {
  for (ArchivePackNode& c : parent->children)
    if (c.directory && SameIgnoringCase(c.name, name)) return &c;
  ArchivePackNode n;
  n.name = name;
  n.directory = true;
  n.creationTime = n.lastWriteTime = kStamp;
  parent->children.push_back(std::move(n));
  return &parent->children.back();
}

}  // namespace

bool WritePackedData(const std::string& rootDir, const std::string& outFile, std::string* error) {
  fs::path root = rootDir;
  ArchivePackNode top;
  top.directory = true;
  // Each manifest file is placed by walking or creating its folder chain from the top node, then
  // appended as a leaf.
  for (const Entry& e : Manifest()) {
    // "Data/img/num/x.png": the archive Data.dat holds "img/num/x.png".
    std::string inner = e.path.substr(5);
    ArchivePackNode* folder = &top;
    size_t start = 0;
    // For "img/num/x.png" this visits folders "img" and "num", leaving start at 8, so the file is
    // named "x.png".
    for (size_t slash; (slash = inner.find('/', start)) != std::string::npos; start = slash + 1)
      folder = ChildFolder(folder, inner.substr(start, slash - start));
    std::ifstream in(root / e.path, std::ios::binary);
    if (!in) {
      *error = "cannot read " + (root / e.path).string();
      return false;
    }
    ArchivePackNode file;
    file.name = inner.substr(start);
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    file.creationTime = file.lastWriteTime = kStamp;
    folder->children.push_back(std::move(file));
  }
  ArchivePackOptions options;
  options.keyString = kArchiveKeyString;
  std::vector<uint8_t> image;
  if (BuildArchiveImage(top, options, &image, error) != 0) return false;
  // The image goes to a ".part" file first and is renamed only after a good write, so a failed
  // write leaves any earlier outFile as it was.
  fs::path out = outFile, tmp = outFile + ".part";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!o) {
      *error = "cannot write " + tmp.string();
      return false;
    }
  }
  // The inner block has already closed the stream, so the file is complete before the rename.
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) {
    *error = "cannot rename " + tmp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace datagen
