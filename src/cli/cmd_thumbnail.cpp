// SPDX-License-Identifier: MIT
#include <iostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "compose/codec/image_writer.h"
#include "compose/photo_thumbnail.h"
#include "export/frame_thumbnail.h"
#include "library/frame_catalogue.h"

namespace ornalume::cli {

namespace {

// Implements the thumbnail subcommand, which writes a PNG of either a photo's reduced thumbnail or
// a library frame drawn around a sample picture. RunThumbnail checks the positional count for the
// chosen mode and picks that mode's default box. ParseBox may then replace the box from --size.
// The image comes from LoadPhotoThumbnail or DrawFrameThumbnail and is written with WritePng. A
// JSON line naming the source, the output and the image's size follows only when the write
// succeeds.
bool ParseBox(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos)
    return false;
  const auto w = ParseWholeNumber(text.substr(0, x));
  const auto h = ParseWholeNumber(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096)
    return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace

int RunThumbnail(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli thumbnail (PHOTO | --frame DEF) OUT.png [--size WxH] [--library DIR] [--no-orient]",
      "Writes the thumbnail the main window shows: a photo as the photo list reads it (reduced\n"
      "JPEG decode, upright by its camera orientation), or frame definition DEF of the library\n"
      "drawn around the sample landscape as the frame tree shows it.");
  parser.Positional("PHOTO", "the photo to reduce (not with --frame)")
      .Positional("OUT", "the PNG file to write")
      .Option("--frame", "DEF", "a definition file name of the library's Skin folder, as `frames` lists it")
      .Option("--size", "WxH", "the box the thumbnail fits in (default 48x36 for photos, 56x42 for frames)")
      .Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)")
      .Flag("--no-orient", "keep the photo as stored instead of turning it upright");
  if (const auto exit = ParseCommandLine(parser, args, "thumbnail"))
    return *exit;
  const std::optional<std::string> frame = parser.Value("--frame");
  // With --frame there is no PHOTO, so only OUT remains; OUT is taken as the last positional in
  // both modes.
  const size_t wanted = frame ? 1 : 2;
  if (parser.Positionals().size() != wanted) {
    std::cerr << "ornalume-cli thumbnail: expects " << (frame ? "OUT with --frame" : "PHOTO and OUT") << "\n";
    return kExitUsage;
  }
  int width = frame ? kFrameThumbnailWidth : kPhotoThumbnailWidth;
  int height = frame ? kFrameThumbnailHeight : kPhotoThumbnailHeight;
  // ParseBox assigns only after both numbers pass, so a rejected --size leaves the defaults
  // untouched. For example, "120x90" gives 120 by 90, while "120" without an x is refused.
  if (const auto size = parser.Value("--size"); size && !ParseBox(*size, width, height)) {
    std::cerr << "ornalume-cli thumbnail: --size must be WxH, each from 1 to 4096\n";
    return kExitUsage;
  }
  const std::string& out = parser.Positionals().back();

  RasterImage thumbnail;
  JsonObject line;
  if (frame) {
    const std::string skinFolder = SkinFolderOf(LibraryFolder(parser.Value("--library")));
    const FrameThumbnail drawn = DrawFrameThumbnail(
        skinFolder, *frame, FrameThumbnailSample(kFrameSampleWidth, kFrameSampleHeight), width, height);
    // A frame that cannot be drawn is a failure rather than an empty thumbnail, and no file is
    // written.
    if (!drawn.drawn) {
      std::cerr << "ornalume-cli thumbnail: " << skinFolder << *frame
                << ": no frame could be drawn from it (missing, unreadable or its picture missing)\n";
      return kExitFailed;
    }
    thumbnail = drawn.image;
    line.Add("frame", *frame).Add("picture", drawn.picturePath);
  } else {
    const std::string& photo = parser.Positionals().front();
    // Orientation is applied unless --no-orient is given, and the decoded result goes straight
    // into thumbnail.
    const CodecResult read = LoadPhotoThumbnail(photo, width, height, !parser.Has("--no-orient"), thumbnail);
    if (!read.ok()) {
      std::cerr << "ornalume-cli thumbnail: " << read.message << "\n";
      return kExitFailed;
    }
    line.Add("photo", photo);
  }
  const CodecResult written = WritePng(out, thumbnail);
  if (!written.ok()) {
    std::cerr << "ornalume-cli thumbnail: " << written.message << "\n";
    return kExitFailed;
  }
  // Width and height are read from the image itself rather than echoed from the requested box.
  std::cout << line.Add("output", out).Add("width", thumbnail.Width()).Add("height", thumbnail.Height()).Str()
            << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli
