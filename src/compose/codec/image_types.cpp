// SPDX-License-Identifier: MIT
#include "compose/codec/image_types.h"

#include <array>

namespace ornalume {

namespace {

// The rows follow the enumeration's order from Jpeg to Webp, and Unknown has no row. Wmf and Emf
// share the caption "Windows Metafile", so the add dialog lists them on one line.
constexpr ImageTypeInfo kImageTypes[] = {
    {ImageFileType::Jpeg, "jpeg", "JPEG Bitmap", "jpg jpeg jpe jfif", "image/jpeg;"},
    {ImageFileType::Png, "png", "Portable Network Graphics", "png", "image/png;"},
    {ImageFileType::Bmp, "bmp", "Windows Bitmap", "bmp dib rle", "image/bmp;"},
    {ImageFileType::Tiff, "tiff", "TIFF Bitmap", "tif tiff", "image/tiff;"},
    {ImageFileType::Pcx, "pcx", "PaintBrush", "pcx", "image/vnd.zbrush.pcx;"},
    {ImageFileType::Tga, "tga", "Targa Bitmap", "tga targa vst", "image/x-tga;"},
    {ImageFileType::Pnm, "pnm", "Portable Pixmap, GreyMap, BitMap", "ppm pgm pbm pnm",
     "image/x-portable-pixmap;image/x-portable-graymap;image/x-portable-bitmap;image/x-portable-anymap;"},
    {ImageFileType::Ico, "ico", "Windows Icon", "ico", "image/vnd.microsoft.icon;"},
    {ImageFileType::Cur, "cur", "Windows Cursor", "cur", "image/x-win-bitmap;"},
    {ImageFileType::Wmf, "wmf", "Windows Metafile", "wmf", "image/wmf;"},
    {ImageFileType::Emf, "emf", "Windows Metafile", "emf", "image/emf;"},
    {ImageFileType::Heif, "heif", "HEIF/HEIC Photo", "heic heif hif", "image/heif;image/heic;"},
    {ImageFileType::Webp, "webp", "WebP Picture", "webp", "image/webp;"},
};

}  // namespace

// The span covers the whole static array, so it stays valid for the life of the program.
std::span<const ImageTypeInfo> ImageTypeTable() {
  return kImageTypes;
}

// This is a linear search of the table. Unknown has no row, so it falls through to "unknown", as
// does any value cast outside the enumeration.
const char* ImageFileTypeName(ImageFileType type) {
  for (const ImageTypeInfo& info : kImageTypes)
    if (info.type == type)
      return info.name;
  return "unknown";
}

}  // namespace ornalume
