// SPDX-License-Identifier: MIT
#include "compose/codec/image_types.h"

namespace ornalume {

namespace {

constexpr ImageTypeInfo kImageTypes[] = {
    {ImageFileType::Jpeg, "jpeg", "jpg jpeg jpe jfif", "image/jpeg;"},
    {ImageFileType::Png, "png", "png", "image/png;"},
    {ImageFileType::Bmp, "bmp", "bmp dib rle", "image/bmp;"},
    {ImageFileType::Tiff, "tiff", "tif tiff", "image/tiff;"},
    {ImageFileType::Pcx, "pcx", "pcx", "image/vnd.zbrush.pcx;"},
    {ImageFileType::Tga, "tga", "tga targa vst", "image/x-tga;"},
    {ImageFileType::Pnm, "pnm", "ppm pgm pbm pnm",
     "image/x-portable-pixmap;image/x-portable-graymap;image/x-portable-bitmap;image/x-portable-anymap;"},
    {ImageFileType::Ico, "ico", "ico", "image/vnd.microsoft.icon;"},
    {ImageFileType::Cur, "cur", "cur", "image/x-win-bitmap;"},
    {ImageFileType::Wmf, "wmf", "wmf", "image/wmf;"},
    {ImageFileType::Emf, "emf", "emf", "image/emf;"},
};

}  // namespace

std::span<const ImageTypeInfo> ImageTypeTable() {
  return kImageTypes;
}

const char* ImageFileTypeName(ImageFileType type) {
  for (const ImageTypeInfo& info : kImageTypes)
    if (info.type == type)
      return info.name;
  return "unknown";
}

}  // namespace ornalume
