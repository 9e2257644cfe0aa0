// SPDX-License-Identifier: MIT
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace ornalume::testing {

// Runs `check` in a child process as a user whom permissions bind: the current user, or, when
// the tests run as root (as in CI), the unprivileged user 65534, which then owns `folder` and
// everything in it. True when the child ran and `check` returned true.
inline bool RunsUnprivileged(const std::string& folder, const std::function<bool()>& check) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    std::error_code ignored;
    (void)::chown(folder.c_str(), kNobody, kNobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
      (void)::lchown(entry.path().c_str(), kNobody, kNobody);
  }
  const pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ornalume::testing
