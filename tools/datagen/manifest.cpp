// Parsing of the compiled-in file manifest.
#include "tools/datagen/manifest.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace datagen {

extern const char kManifestText[];

namespace {

// Empty fields are kept, so "a\t\tb" gives "a", "" and "b", a trailing tab adds a last empty
// field, and a line without tabs gives one field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

bool ParseInt(const std::string& s, int* out) {
  // An empty field reads as 0, which is how sounds leave their size blank.
  if (s.empty()) {
    *out = 0;
    return true;
  }
  int v = 0;
  for (char c : s) {
    // Only digits, no sign; stopping once v exceeds 100000 keeps the value near a million at most
    // so int cannot overflow, and "1234567" fails at its seventh digit.
    if (c < '0' || c > '9' || v > 100000) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// "16x6 of 32x32"
bool ParseCells(const std::string& s, Entry* e) {
  // An empty field means the picture is not divided, leaving all four cell fields at 0.
  if (s.empty()) return true;
  int a = 0, d = 0, w = 0, h = 0;
  char tail = 0;
  // A fifth conversion succeeds only if text follows the last number, so anything trailing is
  // rejected; "16x6 of 32x32" gives 16, 6, 32 and 32.
  if (std::sscanf(s.c_str(), "%dx%d of %dx%d%c", &a, &d, &w, &h, &tail) != 4) return false;
  if (a <= 0 || d <= 0 || w <= 0 || h <= 0) return false;
  e->cellsAcross = a;
  e->cellsDown = d;
  e->cellWidth = w;
  e->cellHeight = h;
  return true;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Png: return "png";
    case Kind::Jpg: return "jpg";
    case Kind::Wav: return "wav";
    case Kind::Mp3: return "mp3";
  }
  return "?";
}

std::string Stem(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the name after the last '/' is searched for a dot, so a dot in a folder name does not cut
  // the result.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ParseManifest(const std::string& text, std::vector<Entry>* out, std::string* error) {
  out->clear();
  std::istringstream in(text);
  std::string line;
  // Every line is counted, blank ones included, so row numbers in messages match lines of the
  // text.
  int row = 0;
  auto fail = [&](const std::string& why) {
    *error = "manifest row " + std::to_string(row) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++row;
    // Strips the carriage return of Windows line endings before splitting.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f = SplitTabs(line);
    if (row == 1) {
      if (f.empty() || f[0] != "path") return fail("the header row must start with \"path\"");
      continue;
    }
    if (f.size() < 6) return fail("fewer than six fields");
    Entry e;
    e.path = f[0];
    // Paths must start with "Data/" and contain no "..", so no entry can point outside the output
    // tree.
    if (e.path.rfind("Data/", 0) != 0 || e.path.find("..") != std::string::npos)
      return fail("path outside Data/: " + e.path);
    if (f[1] == "png") e.kind = Kind::Png;
    else if (f[1] == "jpg") e.kind = Kind::Jpg;
    else if (f[1] == "wav") e.kind = Kind::Wav;
    else if (f[1] == "mp3") e.kind = Kind::Mp3;
    else return fail("unknown kind " + f[1]);
    size_t dot = e.path.rfind('.');
    // The extension must equal the kind exactly, so "x.PNG" with kind png is rejected.
    if (dot == std::string::npos || e.path.substr(dot + 1) != f[1])
      return fail("extension does not match kind: " + e.path);
    if (!ParseInt(f[2], &e.width) || !ParseInt(f[3], &e.height))
      return fail("bad size for " + e.path);
    bool picture = e.kind == Kind::Png || e.kind == Kind::Jpg;
    if (picture && (e.width <= 0 || e.height <= 0)) return fail("picture without a size: " + e.path);
    if (!picture && (e.width != 0 || e.height != 0)) return fail("sound with a size: " + e.path);
    if (!ParseCells(f[4], &e)) return fail("bad cell layout for " + e.path);
    // Cells must tile the picture exactly: "16x6 of 32x32" needs a 512 by 192 picture.
    if (e.cellsAcross && (e.cellsAcross * e.cellWidth != e.width || e.cellsDown * e.cellHeight != e.height))
      return fail("cell layout does not fill the picture: " + e.path);
    e.sizeSource = f[5];
    if (f.size() > 6) e.usedBy = f[6];
    if (f.size() > 7) e.notes = f[7];
    // Each path is compared with every earlier entry, so parsing time grows with the square of the
    // row count.
    for (const Entry& other : *out)
      if (other.path == e.path) return fail("duplicate path " + e.path);
    out->push_back(std::move(e));
  }
  if (out->empty()) {
    *error = "manifest is empty";
    return false;
  }
  return true;
}

const std::vector<Entry>& Manifest() {
  // The static local is built on first use, once, and the language makes that start-up safe from
  // several threads.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list;
    std::string error;
    if (!ParseManifest(kManifestText, &list, &error)) {
      std::fprintf(stderr, "sorvantel-datagen: built-in %s\n", error.c_str());
      std::abort();
    }
    return list;
  }();
  return entries;
}

}  // namespace datagen
