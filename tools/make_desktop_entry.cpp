// SPDX-License-Identifier: MIT
// Writes the desktop entry from its template, filling @MIME_TYPES@ with the MIME types of every
// picture type the reader decodes, so the entry and the reader never disagree.
//
// usage: make_desktop_entry TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "compose/codec/image_types.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_desktop_entry TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "make_desktop_entry: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string mime;
  for (const ornalume::ImageTypeInfo& info : ornalume::ImageTypeTable())
    mime += info.mime_types;
  std::string entry = text.str();
  const std::string marker = "@MIME_TYPES@";
  const size_t at = entry.find(marker);
  if (at == std::string::npos) {
    std::cerr << "make_desktop_entry: " << argv[1] << " has no " << marker << "\n";
    return 1;
  }
  entry.replace(at, marker.size(), mime);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << entry;
  out.close();
  if (!out) {
    std::cerr << "make_desktop_entry: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
