// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace ornalume {

inline constexpr int kAboutPictureWidth = 180;
inline constexpr int kAboutPictureHeight = 240;

// The about box's picture, drawn here rather than shipped: a framed little landscape with the
// product's monogram, 180 x 240, 24-bit.
QImage DrawAboutPicture();

}  // namespace ornalume
