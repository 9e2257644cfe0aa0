// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "compose/photo_look.h"

namespace ornalume {

class TZTRegistryControl;

// "AutoOrient" (default on), "LogoScale" (default 0; a value outside 0..100 counts as 0), the
// text watermark and the field overrides as the main window shows them. A value of the wrong type
// throws like every other read.
PhotoLook ReadPhotoLook(TZTRegistryControl& store);

// "TextTemplate", "TextPos", "TextSize", "TextColour", "TextOpacity", "TextBold", "TextShadow".
TextMark ReadTextMark(TZTRegistryControl& store);
// Writes each of them.
void WriteTextMark(TZTRegistryControl& store, const TextMark& mark);

// "FieldOverrides": one FIELD=VALUE a line; lines naming no field are skipped.
FieldOverrides ReadFieldOverrides(TZTRegistryControl& store);
FieldOverrides ParseFieldOverrideLines(std::string_view text);
std::string FieldOverrideLines(const FieldOverrides& overrides);

// "TruePreview", default on.
bool ReadTruePreview(TZTRegistryControl& store);

}  // namespace ornalume
