// SPDX-License-Identifier: MIT
// Writes small photos carrying camera metadata (written by exiv2, or by libheif for HEIC) into a
// folder, for the command-line checks and as fuzz seeds: make_metadata_samples DIR [WIDTH HEIGHT]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compose/codec_fixtures.h"
#include "compose/metadata_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_metadata_samples DIR [WIDTH HEIGHT]\n");
    return 2;
  }
  namespace t = ornalume::testing;
  const int width = argc == 4 ? std::atoi(argv[2]) : 48;
  const int height = argc == 4 ? std::atoi(argv[3]) : 32;
  if (width <= 0 || height <= 0 || width > 8000 || height > 8000) {
    std::fprintf(stderr, "make_metadata_samples: size out of range\n");
    return 2;
  }
  bool ok = true;
  try {
    for (const t::NamedFile& file : t::MetadataSamples(t::SmoothImage(width, height))) {
      ok = ok && !file.bytes.empty();
      t::WriteBytes(std::string(argv[1]) + "/" + file.name, file.bytes);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_metadata_samples: %s\n", e.what());
    return 1;
  }
  return ok ? 0 : 1;
}
