// SPDX-License-Identifier: MIT
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace ornalume {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// Tests WriteOutputFile and OutputFile. New content is written beside the target and put in place
// only on Commit, so a failure, an abandoned write or a killed process leaves the old file and no
// stray names. WriteFault in OutputFileOptions fails a write at a chosen byte with a chosen errno.
// Its named_temp flag forces the hidden-name path used where the file system has no unnamed files.
// Begin opens the write, Write and Stream feed it, Commit places it under OnExisting::kReplace or
// kKeep, and Retarget moves the finished content to another name.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A set makes the comparisons independent of directory order.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Only the fault is set; every other option keeps its default.
OutputFileOptions Faulty(const WriteFault& fault) {
  OutputFileOptions options;
  options.fault = fault;
  return options;
}

// Whether this folder's file system gives unnamed files; only then can a killed writer leave
// nothing at all behind.
bool OffersUnnamedFiles(const std::string& folder) {
  // O_TMPFILE asks for a file with no name in the folder, and a failure means this file system or
  // kernel does not give one.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

TEST(OutputFile, NamesUpToTheFileSystemLimitAreWritten) {
  TempFolder tmp;
  // 3-byte characters, as a long Chinese frame name in the suffix gives.
  std::string name = "ab";
  // Starting at 2 bytes and adding 3 per character, the loop stops at 251 bytes (2 + 83 × 3). The
  // 4-byte .JPG then makes 255, the usual limit for one name.
  while (name.size() + 3 <= 251)
    name += "边";
  name += ".JPG";
  ASSERT_EQ(name.size(), 255u);
  // Unnamed, then under a hidden name as where the file system has no unnamed files.
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden name" : "unnamed");
    // On the second pass a file of that name already exists, so the write replaces it.
    if (named)
      tmp.Write(name, "old");
    WriteFault fault;
    fault.named_temp = named;
    const OutputResult written =
        WriteOutputFile(tmp.Path(name), Bytes("new"), OnExisting::kReplace, Faulty(fault));
    ASSERT_TRUE(written.ok()) << written.reason;
    EXPECT_EQ(tmp.Read(name), "new");
    // Only the target is left in the folder, so no temporary name survived.
    EXPECT_EQ(Listing(tmp.Path("")), std::set<std::string>{name});
  }
}

TEST(OutputFile, AFailureAtAnyByteKeepsTheOldFileAndLeavesNothing) {
  const std::string content(200000, 'n');  // several stream buffers
  struct Case {
    uint64_t fail_at;
    int error;
  };
  // Faults fall at the first byte, the second, a 64 KiB boundary and the last byte, with ENOSPC or
  // EIO. Bit 0 of variant adds an existing target and bit 1 takes the hidden-name path, giving
  // four runs per fault.
  for (const Case c : {Case{0, ENOSPC}, Case{1, ENOSPC}, Case{65536, EIO}, Case{199999, ENOSPC}}) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool existing = (variant & 1) != 0;
      const bool named = (variant & 2) != 0;
      SCOPED_TRACE(::testing::Message() << "byte " << c.fail_at << (existing ? " over a file" : " new file")
                                        << (named ? ", hidden name" : ", unnamed"));
      TempFolder tmp;
      if (existing)
        tmp.Write("a.JPG", "old content");
      const OutputResult written = WriteOutputFile(tmp.Path("a.JPG"), Bytes(content), OnExisting::kReplace,
                                                   Faulty({c.fail_at, c.error, named}));
      // The reported error must be the injected errno.
      EXPECT_EQ(written.error, c.error);
      if (existing) {
        EXPECT_EQ(tmp.Read("a.JPG"), "old content");
        EXPECT_EQ(Listing(tmp.Path("")), std::set<std::string>{"a.JPG"});
      } else {
        EXPECT_TRUE(Listing(tmp.Path("")).empty());
      }
    }
  }
  TempFolder tmp;
  // fail_at is a zero-based byte offset: 199999 is the last byte written, so 200000 lies beyond
  // the content.
  EXPECT_TRUE(WriteOutputFile(tmp.Path("a.JPG"), Bytes(content), OnExisting::kReplace,
                              Faulty({200000, ENOSPC, false}))
                  .ok())
      << "a fault past the end never fires";
}

TEST(OutputFile, ReplacingKeepsLinksModeAndHardLinks) {
  TempFolder tmp;
  fs::create_directories(tmp.Path("real"));
  fs::create_directories(tmp.Path("links"));
  tmp.Write("real/photo.JPG", "old");
  ::chmod(tmp.Path("real/photo.JPG").c_str(), 0640);
  // The link is relative, so it resolves from links/ to real/photo.JPG.
  fs::create_symlink("../real/photo.JPG", tmp.Path("links/photo.JPG"));
  fs::create_hard_link(tmp.Path("real/photo.JPG"), tmp.Path("real/twin.JPG"));
  // Inode, link count and mode are recorded before the write, to compare afterwards.
  struct stat before {};
  ASSERT_EQ(::stat(tmp.Path("real/photo.JPG").c_str(), &before), 0);

  // Writing through the symlink must change the file it points to, not replace the link.
  const OutputResult written =
      WriteOutputFile(tmp.Path("links/photo.JPG"), Bytes("new"), OnExisting::kReplace);
  ASSERT_TRUE(written.ok()) << written.reason;

  EXPECT_TRUE(fs::is_symlink(tmp.Path("links/photo.JPG")));
  EXPECT_EQ(tmp.Read("links/photo.JPG"), "new");
  EXPECT_EQ(tmp.Read("real/twin.JPG"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(tmp.Path("real/photo.JPG").c_str(), &after), 0);
  // With a second hard link, the same inode must hold the new content, so twin.JPG sees it and the
  // link count stays 2.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(tmp.Path("links")), std::set<std::string>{"photo.JPG"});
  EXPECT_EQ(Listing(tmp.Path("real")), (std::set<std::string>{"photo.JPG", "twin.JPG"}));

  // A single-link file is replaced by a new one that takes over its mode.
  tmp.Write("single.JPG", "old");
  ::chmod(tmp.Path("single.JPG").c_str(), 0604);
  ASSERT_TRUE(WriteOutputFile(tmp.Path("single.JPG"), Bytes("new"), OnExisting::kReplace).ok());
  struct stat single {};
  ASSERT_EQ(::stat(tmp.Path("single.JPG").c_str(), &single), 0);
  EXPECT_EQ(single.st_mode & 07777, 0604u);
  EXPECT_EQ(tmp.Read("single.JPG"), "new");

  // A new file gets the usual mode for the process's mask.
  const mode_t mask = ::umask(022);
  // umask is fixed at 022 so the expected mode is known, and the old mask is put back right after.
  ASSERT_TRUE(WriteOutputFile(tmp.Path("fresh.JPG"), Bytes("x"), OnExisting::kReplace).ok());
  ::umask(mask);
  struct stat fresh {};
  ASSERT_EQ(::stat(tmp.Path("fresh.JPG").c_str(), &fresh), 0);
  // 0644 is the usual 0666 with the 022 bits cleared.
  EXPECT_EQ(fresh.st_mode & 07777, 0644u);
}

// Each refusal is told apart by errno: EACCES for a read-only file, EISDIR for a folder, EINVAL
// for a FIFO and ENOENT for a missing folder.
TEST(OutputFile, RefusesWhatItMustNotReplace) {
  TempFolder tmp;
  tmp.Write("locked.JPG", "old");
  ::chmod(tmp.Path("locked.JPG").c_str(), 0444);
  fs::create_directories(tmp.Path("folder.JPG"));
  ASSERT_EQ(::mkfifo(tmp.Path("pipe.JPG").c_str(), 0644), 0);
  struct Case {
    const char* name;
    int error;
  };
  for (const Case c : {Case{"locked.JPG", EACCES}, Case{"folder.JPG", EISDIR}, Case{"pipe.JPG", EINVAL},
                       Case{"missing/a.JPG", ENOENT}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteOutputFile(tmp.Path(c.name), Bytes("new"), OnExisting::kReplace).error, c.error);
  }
  EXPECT_EQ(tmp.Read("locked.JPG"), "old");
  // No refusal leaves a temporary behind, and the read-only file keeps its content.
  EXPECT_EQ(Listing(tmp.Path("")), (std::set<std::string>{"locked.JPG", "folder.JPG", "pipe.JPG"}));
}

// Permissions are checked again at Commit, not only when the write begins.
TEST(OutputFile, ATargetMadeReadOnlyDuringTheWriteIsRefusedAtTheEnd) {
  TempFolder tmp;
  tmp.Write("a.JPG", "old");
  OutputResult opened;
  // On failure Begin returns an empty handle and puts the reason in opened.
  auto file = OutputFile::Begin(tmp.Path("a.JPG"), opened);
  ASSERT_TRUE(file) << opened.reason;
  file->Write(Bytes("new"));
  ::chmod(tmp.Path("a.JPG").c_str(), 0444);
  EXPECT_EQ(file->Commit(OnExisting::kReplace).error, EACCES);
  // Dropping the handle after the failed Commit discards the new content without touching a.JPG.
  file.reset();
  EXPECT_EQ(tmp.Read("a.JPG"), "old");
  EXPECT_EQ(Listing(tmp.Path("")), std::set<std::string>{"a.JPG"});
}

// kKeep refuses an existing target with EEXIST but keeps the write open, so the same content can
// be committed under another name.
TEST(OutputFile, KeepNeverReplacesAndMovesOnToAnotherName) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden name" : "unnamed");
    TempFolder tmp;
    fs::create_directories(tmp.Path("other"));
    tmp.Write("a.JPG", "theirs");
    OutputResult opened;
    WriteFault fault;
    fault.named_temp = named;
    auto file = OutputFile::Begin(tmp.Path("a.JPG"), opened, Faulty(fault));
    ASSERT_TRUE(file) << opened.reason;
    file->Write(Bytes("mine"));
    EXPECT_EQ(file->Commit(OnExisting::kKeep).error, EEXIST);
    EXPECT_EQ(tmp.Read("a.JPG"), "theirs");
    // Same folder, then another one: the finished content travels along.
    ASSERT_TRUE(file->Retarget(tmp.Path("a_(001).JPG")).ok());
    // The new name is taken between Retarget and Commit, so Commit must check again and refuse.
    tmp.Write("a_(001).JPG", "taken meanwhile");
    EXPECT_EQ(file->Commit(OnExisting::kKeep).error, EEXIST);
    ASSERT_TRUE(file->Retarget(tmp.Path("other/a.JPG")).ok());
    ASSERT_TRUE(file->Commit(OnExisting::kKeep).ok());
    file.reset();
    EXPECT_EQ(tmp.Read("other/a.JPG"), "mine");
    EXPECT_EQ(tmp.Read("a_(001).JPG"), "taken meanwhile");
    // Neither the refusals nor the move leave a temporary in either folder.
    EXPECT_EQ(Listing(tmp.Path("")), (std::set<std::string>{"a.JPG", "a_(001).JPG", "other"}));
    EXPECT_EQ(Listing(tmp.Path("other")), std::set<std::string>{"a.JPG"});
  }
}

TEST(OutputFile, AnAbandonedWriteLeavesNothing) {
  TempFolder tmp;
  {
    OutputResult opened;
    auto file = OutputFile::Begin(tmp.Path("a.JPG"), opened);
    ASSERT_TRUE(file);
    // Leaving this scope destroys the handle without a Commit, which must leave no file at all.
    file->Write(Bytes("half"));
  }
  EXPECT_TRUE(Listing(tmp.Path("")).empty());

  // The folder vanishes while the file is written.
  fs::create_directories(tmp.Path("gone"));
  OutputResult opened;
  auto file = OutputFile::Begin(tmp.Path("gone/a.JPG"), opened);
  ASSERT_TRUE(file);
  file->Write(Bytes("half"));
  // Removing the folder under the open write must make Commit fail with ENOENT without creating
  // the folder again.
  fs::remove_all(tmp.Path("gone"));
  EXPECT_EQ(file->Commit(OnExisting::kReplace).error, ENOENT);
  EXPECT_FALSE(fs::exists(tmp.Path("gone")));
}

TEST(OutputFile, AWriterKilledMidWayLeavesNothingBehind) {
  TempFolder tmp;
  if (!OffersUnnamedFiles(tmp.Path("")))
    GTEST_SKIP() << "this file system has no unnamed files; a killed writer leaves one hidden .ol- file";
  tmp.Write("a.JPG", "old");
  // The write runs in a child that kills itself, so neither Commit nor any destructor runs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputResult opened;
    auto file = OutputFile::Begin(tmp.Path("a.JPG"), opened);
    if (file) {
      file->Write(Bytes(std::string(100000, 'x')));
      // Flushing hands the 100000 bytes to the kernel, so the check covers data that really
      // reached the file system.
      std::fflush(file->Stream());
    }
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have died by the signal rather than by exiting.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Listing(tmp.Path("")), std::set<std::string>{"a.JPG"});
  EXPECT_EQ(tmp.Read("a.JPG"), "old");
}

TEST(OutputFile, AReadOnlyFolderFailsTheWrite) {
  TempFolder tmp;
  fs::create_directories(tmp.Path("ro"));
  tmp.Write("ro/a.JPG", "old");
  const std::string folder = tmp.Path("ro");
  // The check runs through RunsUnprivileged, since a privileged process could write into a 0555
  // folder anyway.
  EXPECT_TRUE(testing::RunsUnprivileged(tmp.Path(""), [&] {
    ::chmod(folder.c_str(), 0555);
    // Replacing an existing file and creating a new one both need a writable folder, and both must
    // fail with EACCES.
    const bool refused =
        WriteOutputFile(folder + "/a.JPG", Bytes("new"), OnExisting::kReplace).error == EACCES &&
        WriteOutputFile(folder + "/b.JPG", Bytes("new"), OnExisting::kReplace).error == EACCES;
    ::chmod(folder.c_str(), 0755);
    return refused;
  }));
  EXPECT_EQ(tmp.Read("ro/a.JPG"), "old");
  EXPECT_EQ(Listing(tmp.Path("ro")), std::set<std::string>{"a.JPG"});
}

}  // namespace
}  // namespace ornalume
