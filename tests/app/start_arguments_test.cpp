// SPDX-License-Identifier: MIT
#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ornalume {
namespace {

TEST(StartArguments, OptionsHandOffAndPhotos) {
  const std::string here = std::filesystem::current_path().string();
  // Each case gives the arguments, the three expected flags, the expected absolute file list and
  // whether an error text should be set.
  struct Case {
    std::vector<std::string> args;
    bool version, help, handoff;
    std::vector<std::string> files;
    bool error;
  };
  // The cases show that "/f" sets only the handoff flag, that relative names are joined to the
  // current folder and "x/.." is folded away, that every word after "--" is a file even if it
  // looks like an option, and that an unknown option sets an error while the photo after it is
  // still collected.
  const Case cases[] = {
      {{}, false, false, false, {}, false},
      {{"/f"}, false, false, true, {}, false},
      {{"--version"}, true, false, false, {}, false},
      {{"-h"}, false, true, false, {}, false},
      {{"/p/a.jpg", "b.jpg", "/f"}, false, false, true, {"/p/a.jpg", here + "/b.jpg"}, false},
      {{"/p/x/../a.jpg"}, false, false, false, {"/p/a.jpg"}, false},
      {{"--", "--version", "-x.jpg"}, false, false, false, {here + "/--version", here + "/-x.jpg"}, false},
      {{"--verbose", "/p/a.jpg"}, false, false, false, {"/p/a.jpg"}, true},
  };
  for (const Case& c : cases) {
    const StartArguments parsed = ParseStartArguments(c.args);
    // The first argument labels each failure so the failing case can be found among the others.
    const std::string label = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(parsed.show_version, c.version) << label;
    EXPECT_EQ(parsed.show_help, c.help) << label;
    EXPECT_EQ(parsed.read_handoff, c.handoff) << label;
    EXPECT_EQ(parsed.files, c.files) << label;
    EXPECT_EQ(!parsed.error.empty(), c.error) << label;
  }
}

}  // namespace
}  // namespace ornalume
