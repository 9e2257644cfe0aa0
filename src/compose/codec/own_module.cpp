// SPDX-License-Identifier: MIT
#include "compose/codec/own_module.h"

#include <dlfcn.h>

#include <system_error>

namespace ornalume {

// Returns null instead of calling dlsym on a module that never loaded, so Entry on an unloaded
// module yields a null function pointer.
void* OwnModule::Symbol(const char* name) const {
  return handle == nullptr ? nullptr : dlsym(handle, name);
}

std::vector<std::filesystem::path> OwnModuleLocations(const char* file_name) {
  std::vector<std::filesystem::path> places;
  Dl_info info{};
  // dladdr on this very function's address names the file the engine code was loaded from, the
  // executable or a shared library; canonical then resolves links so the folder is the real one.
  if (dladdr(reinterpret_cast<void*>(&OwnModuleLocations), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    std::error_code ec;
    const std::filesystem::path engine = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec)
      places.push_back(engine.parent_path() / file_name);
  }
  std::error_code ec;
  // When /proc/self/exe cannot be read, the list holds only the engine's place, or nothing at all.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside_exe = exe.parent_path() / file_name;
    // When the engine is the executable itself, both places are the same path and it is listed
    // once.
    if (places.empty() || places.front() != beside_exe)
      places.push_back(beside_exe);
  }
  return places;
}

OwnModule LoadOwnModule(const OwnModuleWanted& wanted) {
  OwnModule module;
  const std::string name = std::string(wanted.description) + " ";
  std::string tried;
  for (const std::filesystem::path& path : OwnModuleLocations(wanted.file_name)) {
    std::error_code ec;
    // A place without a regular file is only noted for the message. A file that is there but fails
    // to load or check ends the search at once; later places are not tried.
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // RTLD_NOW resolves every symbol here, so a missing dependency fails now rather than at a
    // later call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      module.failure = name + path.string() + " cannot be loaded: " + (why ? why : "unknown");
      return module;
    }
    auto abi = reinterpret_cast<int (*)()>(dlsym(handle, wanted.abi_symbol));
    // The ABI check comes first and short-circuits: entry points are looked up only while complete
    // is still true.
    bool complete = abi != nullptr && abi() == wanted.abi;
    for (const char* entry : wanted.entry_points)
      complete = complete && dlsym(handle, entry) != nullptr;
    if (!complete) {
      module.failure = name + path.string() + " does not belong to this program version";
      return module;
    }
    module.handle = handle;
    return module;
  }
  module.failure = name + wanted.file_name + " is missing (looked for " + tried + ")";
  return module;
}

CodecResult ModuleOutcome(int code, const char* message) {
  if (code == 0)
    return CodecResult::Ok();
  // A code from 1 up to kWriteFailed's value is cast straight to that CodecError. Any other
  // nonzero code, such as -1 or one past kWriteFailed, is reported as kCorrupt with the module's
  // message.
  const bool known = code > 0 && code <= static_cast<int>(CodecError::kWriteFailed);
  return CodecResult::Fail(known ? static_cast<CodecError>(code) : CodecError::kCorrupt, message);
}

}  // namespace ornalume
