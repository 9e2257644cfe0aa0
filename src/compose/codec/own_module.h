// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"

namespace ornalume {

// A reader that pulls in heavy libraries (codecs, glib, cairo) is built as a module of its own
// beside the programs, so that a program that never reads such a file never loads them. This
// finds and loads one of those modules and checks that it was built for this program version.
struct OwnModuleWanted {
  const char* file_name;                      // "libornalume_….so"
  const char* description;                    // how messages name it: "the metafile renderer"
  const char* abi_symbol;                     // a function returning the module's ABI version
  int abi;                                    // the version this engine speaks
  std::span<const char* const> entry_points;  // every one must be there
};

struct OwnModule {
  void* handle = nullptr;  // never closed: the libraries behind it may not survive unloading
  std::string failure;     // why it could not be loaded, naming the file or the places looked in

  bool loaded() const { return handle != nullptr; }
  // An entry point named in the description; only valid when loaded.
  template <typename Fn>
  Fn Entry(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;
};

// The places a module is looked for, in order: beside the engine (the binary or shared library
// holding this code), then beside the running executable. An installation puts the modules in
// one of these folders.
std::vector<std::filesystem::path> OwnModuleLocations(const char* file_name);

// Loads the module from the first of its locations that holds it. Callers keep the result in a
// function-local static, so that the module is looked for once per process, whichever thread
// asks first.
OwnModule LoadOwnModule(const OwnModuleWanted& wanted);

// What a module's entry point returned: 0 for success, else a CodecError value with message.
CodecResult ModuleOutcome(int code, const char* message);

}  // namespace ornalume
