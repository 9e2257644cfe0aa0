// SPDX-License-Identifier: MIT
#include "compose/codec/image_types.h"

namespace ornalume {

const char* ImageFileTypeName(ImageFileType type) {
  switch (type) {
    case ImageFileType::Jpeg:
      return "jpeg";
    case ImageFileType::Png:
      return "png";
    case ImageFileType::Bmp:
      return "bmp";
    case ImageFileType::Tiff:
      return "tiff";
    case ImageFileType::Pcx:
      return "pcx";
    case ImageFileType::Tga:
      return "tga";
    case ImageFileType::Pnm:
      return "pnm";
    case ImageFileType::Ico:
      return "ico";
    case ImageFileType::Cur:
      return "cur";
    case ImageFileType::Wmf:
      return "wmf";
    case ImageFileType::Emf:
      return "emf";
    case ImageFileType::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace ornalume
