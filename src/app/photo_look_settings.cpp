// SPDX-License-Identifier: MIT
#include "app/photo_look_settings.h"

#include "app/settings_store.h"
#include "app/settings_table.h"

namespace ornalume {

PhotoLook ReadPhotoLook(TZTRegistryControl& store) {
  PhotoLook look;
  look.AutoOrient = store.ReadBool("", "AutoOrient", true);
  look.LogoScale = ApplySimpleClamp(SettingClamp::LogoScale, store.ReadInteger("", "LogoScale", 0));
  return look;
}

bool ReadTruePreview(TZTRegistryControl& store) {
  return store.ReadBool("", "TruePreview", true);
}

}  // namespace ornalume
