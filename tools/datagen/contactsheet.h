// Contact sheets: every generated picture of a tree scaled into a grid with its name, on a
// checkerboard that shows transparency. For looking at the placeholder art.
#pragma once

#include <string>

namespace datagen {

// Writes pages <outPrefix>-1.png, -2.png, ... for the pictures under root whose path contains
// filter; returns the number of pages, or -1 with *error.
int WriteContactSheets(const std::string& root, const std::string& filter, const std::string& outPrefix,
                       std::string* error);

}  // namespace datagen
