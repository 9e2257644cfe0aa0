// SPDX-License-Identifier: MIT
#include "platform/library_location.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef ORNALUME_SAMPLES_RELATIVE
// The default location of the installed samples, relative to the executable's folder. A build can
// define its own.
#define ORNALUME_SAMPLES_RELATIVE "../share/veltornalume"
#endif

namespace ornalume {

namespace fs = std::filesystem;

namespace {

// The library folders to seed. Each one is seeded on its own, so an existing Skin does not stop
// Logo from being seeded.
constexpr const char* kLibraryParts[] = {"Skin", "Logo"};

std::string Describe(const fs::path& path, const std::string& what) {
  return path.string() + ": " + what;
}

#ifndef _WIN32

// Owns one POSIX descriptor and closes it on destruction; -1 means none. Copying is deleted so
// each descriptor is closed exactly once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string ErrnoText() {
  return std::strerror(errno);
}

bool CopyFileInto(const fs::path& source, int targetDir, const std::string& name, std::string& problem) {
  // O_NOFOLLOW makes the open fail if the source name was swapped for a link after CopyTreeInto
  // classified it.
  const Fd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.ok()) {
    problem = Describe(source, ErrnoText());
    return false;
  }
  // O_EXCL refuses an existing name, a symbolic link included, so nothing is replaced or written
  // through.
  const Fd out(::openat(targetDir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.ok()) {
    problem = Describe(source, "cannot be copied: " + ErrnoText());
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    // A zero read is end of file and the copy is complete. Both descriptors are closed by their Fd
    // destructors on every return.
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      problem = Describe(source, ErrnoText());
      return false;
    }
    // write may take fewer bytes than asked, so the loop resumes at done until the chunk is
    // written.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.get(), buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR)
          continue;
        problem = Describe(source, "cannot be copied: " + ErrnoText());
        return false;
      }
      done += put;
    }
  }
}

// Copies the regular files and folders of source into the open folder targetDir; links and
// special files of the source are left out.
bool CopyTreeInto(const fs::path& source, int targetDir, std::string& problem) {
  std::error_code error;
  for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    // symlink_status classifies a link as a link, so it matches neither branch below and is
    // skipped.
    const fs::file_status status = it->symlink_status(error);
    if (error)
      break;
    const std::string name = it->path().filename().string();
    if (fs::is_regular_file(status)) {
      if (!CopyFileInto(it->path(), targetDir, name, problem))
        return false;
    } else if (fs::is_directory(status)) {
      // mkdirat fails on an existing name, so a copied folder is never merged into something
      // already in the target.
      if (::mkdirat(targetDir, name.c_str(), 0755) != 0) {
        problem = Describe(it->path(), "cannot be copied: " + ErrnoText());
        return false;
      }
      const Fd sub(::openat(targetDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.ok() || !CopyTreeInto(it->path(), sub.get(), problem)) {
        // A failed openat leaves problem empty, so errno is described here. A failed recursion has
        // already set problem.
        if (problem.empty())
          problem = Describe(it->path(), ErrnoText());
        return false;
      }
    }
  }
  if (error) {
    problem = Describe(source, error.message());
    return false;
  }
  return true;
}

// Moves the staged folder to its name only while the name is free.
bool MoveIntoPlace(int libraryDir, const std::string& staging, const std::string& name) {
  // RENAME_NOREPLACE makes the move fail with EEXIST when the name is taken. EINVAL or ENOSYS
  // means the file system or kernel lacks the flag, and the fallback below is tried.
  if (::renameat2(libraryDir, staging.c_str(), libraryDir, name.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // A file system without the no-replace move: claim the name with an empty folder of our own
  // first; the move then replaces only that folder, and fails if anything was put into it.
  if (::mkdirat(libraryDir, name.c_str(), 0755) != 0)
    return false;
  // renameat onto an empty folder replaces it; onto a non-empty one it fails with ENOTEMPTY or
  // EEXIST.
  return ::renameat(libraryDir, staging.c_str(), libraryDir, name.c_str()) == 0;
}

void SeedPart(const fs::path& samples, const fs::path& library, const std::string& name,
              std::vector<std::string>& problems) {
  // lstat counts anything at the name as present, a dangling link included.
  struct stat existing {};
  if (::lstat((library / name).c_str(), &existing) == 0)
    return;  // already there, whatever it is: the user's
  std::error_code error;
  if (!fs::is_directory(samples / name, error))
    return;
  // An error here is not checked; opening the folder on the next line reports it.
  fs::create_directories(library, error);
  const Fd libraryDir(::open(library.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!libraryDir.ok()) {
    problems.push_back(Describe(library, ErrnoText()));
    return;
  }
  std::string staging;
  // Names such as ".Skin.seeding-1234-0" are tried up to 100 times, moving on only when a name
  // exists already. Mode 0700 keeps the staging folder private until fchmod widens it to 0755 just
  // before the move.
  for (int attempt = 0; attempt < 100 && staging.empty(); ++attempt) {
    std::string candidate =
        "." + name + ".seeding-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::mkdirat(libraryDir.get(), candidate.c_str(), 0700) == 0)
      staging = std::move(candidate);
    else if (errno != EEXIST)
      break;
  }
  if (staging.empty()) {
    problems.push_back(Describe(library / name, "cannot be created: " + ErrnoText()));
    return;
  }
  std::string problem;
  bool done = false;
  {
    const Fd stagingDir(
        ::openat(libraryDir.get(), staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!stagingDir.ok())
      problem = Describe(library / staging, ErrnoText());
    else if (CopyTreeInto(samples / name, stagingDir.get(), problem) && ::fchmod(stagingDir.get(), 0755) == 0)
      done = MoveIntoPlace(libraryDir.get(), staging, name);
    // A move refused because the name was taken meanwhile (EEXIST or ENOTEMPTY) is not reported as
    // a problem: the name is now the user's.
    if (!done && problem.empty() && errno != EEXIST && errno != ENOTEMPTY)
      problem = Describe(library / name, "cannot be created: " + ErrnoText());
  }
  // Every path that did not move the staging folder into place removes it, partial copies
  // included.
  if (!done)
    fs::remove_all(library / staging, error);  // our own folder; remove_all does not follow links
  if (!problem.empty())
    problems.push_back(problem);
}

// $HOME wins when set and non-empty; otherwise the passwd entry's home folder; otherwise empty,
// which leaves data_home unset.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
    return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

#else

void SeedPart(const fs::path& samples, const fs::path& library, const std::string& name,
              std::vector<std::string>& problems) {
  std::error_code error;
  // The Windows variant applies the same rules: skip if anything exists at the name or there are
  // no samples to copy. The staging name holds the process id.
  if (fs::exists(fs::symlink_status(library / name, error)) || !fs::is_directory(samples / name, error))
    return;
  const fs::path staging = library / ("." + name + ".seeding-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(library, error);
  if (fs::create_directory(staging, error)) {
    fs::copy(samples / name, staging, fs::copy_options::recursive | fs::copy_options::skip_symlinks, error);
    // Windows moves a folder only to a free name.
    if (!error)
      fs::rename(staging, library / name, error);
  }
  // A failure to create, copy or move reports one line. remove_all then clears a staging folder
  // that was not moved; after a successful move nothing is left at that name.
  if (error)
    problems.push_back(Describe(library / name, error.message()));
  fs::remove_all(staging, error);
}

#endif

}  // namespace

LibraryPlaces LibraryPlacesFromEnvironment() {
  LibraryPlaces places;
  places.exe_folder = ExecutableFolder();
#ifdef _WIN32
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0')
    places.data_home = NormalizeFolderPath(local);
#else
  // A relative XDG_DATA_HOME is invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; otherwise ~/.local/share under the home folder.
  if (xdg != nullptr && xdg[0] == '/') {
    places.data_home = NormalizeFolderPath(xdg);
  } else if (const std::string home = HomeFolder(); !home.empty()) {
    places.data_home = NormalizeFolderPath((fs::path(home) / ".local" / "share").string());
  }
#endif
  // Example: exe folder "/opt/x/bin/" joined with "../share/veltornalume" normalises lexically to
  // "/opt/x/share/veltornalume", without touching the disk.
  places.samples_folder = NormalizeFolderPath(
      (fs::path(places.exe_folder) / ORNALUME_SAMPLES_RELATIVE).lexically_normal().string());
  return places;
}

LibraryLocation LocateLibrary(const LibraryPlaces& places) {
  LibraryLocation location;
  std::error_code error;
  // A Skin folder beside the executable means portable use, and so does a missing data folder.
  // mode then stays kPortable and nothing is seeded.
  if (fs::is_directory(fs::path(places.exe_folder) / "Skin", error) || places.data_home.empty()) {
    location.folder = places.exe_folder;
    return location;
  }
  location.mode = LibraryMode::kUser;
  const fs::path library = fs::path(places.data_home) / kUserLibraryName;
  location.folder = NormalizeFolderPath(library.string());
  // Seeding problems are collected rather than fatal. The location is returned either way.
  for (const char* part : kLibraryParts)
    SeedPart(fs::path(places.samples_folder), library, part, location.problems);
  return location;
}

LibraryLocation LocateLibrary() {
  return LocateLibrary(LibraryPlacesFromEnvironment());
}

}  // namespace ornalume
