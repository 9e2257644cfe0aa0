// SPDX-License-Identifier: MIT
#include "export/output_naming.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ornalume {
namespace {

// One row for ComposeOutputName: source name, whether to add the frame, frame name, output
// extension and the name expected back.
struct NameCase {
  const char* fileName;
  bool append;
  const char* frame;
  const char* ext;
  const char* expected;
};

// Lets gtest show a failing row as "source -> expected" instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.fileName << " -> " << c.expected;
}

class ComposeOutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ComposeOutputNameTest, BuildsTheName) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ComposeOutputName(c.fileName, c.append, c.frame, c.ext), c.expected);
}

// The old extension is cut at the last dot only ("a.b.c.jpg" becomes "a.b.c.BMP"), surrounding
// spaces are trimmed, the frame name is kept as given even with brackets, and the new extension
// keeps its case.
INSTANTIATE_TEST_SUITE_P(Cases, ComposeOutputNameTest,
                         ::testing::Values(NameCase{"IMG_0012.jpeg", true, "Gold", ".JPG",
                                                    "IMG_0012_Frame(Gold).JPG"},
                                           NameCase{"IMG_0012.jpeg", false, "Gold", ".bmp", "IMG_0012.bmp"},
                                           NameCase{"scan", false, "", ".JPG", "scan.JPG"},
                                           NameCase{"a.b.c.jpg", false, "", ".BMP", "a.b.c.BMP"},
                                           NameCase{"a.JPG", true, "(无)", ".JPG", "a_Frame((无)).JPG"},
                                           NameCase{"  spaced.png  ", false, "", ".jpg", "spaced.jpg"}));

TEST(IsPlainFileName, RefusesNamesThatLeaveTheFolder) {
  EXPECT_TRUE(IsPlainFileName("a_Frame(金色边框).JPG"));
  EXPECT_FALSE(IsPlainFileName("a_Frame(../../etc).JPG"));
  EXPECT_FALSE(IsPlainFileName(""));
  EXPECT_FALSE(IsPlainFileName(".."));
  // Built with an explicit length of 3, because a plain literal would stop at the NUL and the
  // embedded NUL would never be tested.
  EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
}

// The function returned by Exists captures this, so it must not outlive its FakeDisk.
struct FakeDisk {
  std::set<std::string> files;
  FileExistsFn Exists() const {
    return [this](const std::string& p) { return files.count(p) > 0; };
  }
};

// Numbers start at 001 and are written with three digits, so "a_(1).JPG" takes no slot; a name
// without an extension gets the suffix at its end, a dot in a folder name is not taken for an
// extension, and a blank name gives "".
TEST(UniqueFileName, TakesTheFirstFreeThreeDigitNumber) {
  FakeDisk disk{{"/o/a_(001).JPG", "/o/a_(002).JPG", "/o/a_(1).JPG"}};
  EXPECT_EQ(UniqueFileName("/o/a.JPG", disk.Exists()), "/o/a_(003).JPG");
  EXPECT_EQ(UniqueFileName("/o/scan", disk.Exists()), "/o/scan_(001)");
  EXPECT_EQ(UniqueFileName("/o.d/scan", disk.Exists()), "/o.d/scan_(001)");
  EXPECT_EQ(UniqueFileName("   ", disk.Exists()), "");
}

// With every name taken, the function stops after 65536 checks and returns the name numbered 65536
// anyway. Past 999, numbers are written without padding, giving 1000.
TEST(UniqueFileName, GivesUpAtTheLastNumberWithFourOrMoreDigits) {
  int asked = 0;
  auto allTaken = [&asked](const std::string&) {
    ++asked;
    return true;
  };
  EXPECT_EQ(UniqueFileName("/o/a.JPG", allTaken), "/o/a_(65536).JPG");
  EXPECT_EQ(asked, 65536);
  FakeDisk disk;
  for (int k = 1; k < 1000; ++k) {
    char n[8];
    std::snprintf(n, sizeof n, "%03d", k);
    disk.files.insert(std::string("/o/a_(") + n + ").JPG");
  }
  EXPECT_EQ(UniqueFileName("/o/a.JPG", disk.Exists()), "/o/a_(1000).JPG");
}

// The state carries answers from one call to the next: Yes overwrites, No gives a numbered name,
// and NoToAll is kept so that later conflicts get numbered names without a question.
TEST(ResolveOutputConflict, FollowsTheAnswersOfTheQuestion) {
  FakeDisk disk{{"/o/a.JPG", "/o/b.JPG"}};
  std::vector<std::string> asked;
  std::vector<OverwriteAnswer> replies;
  auto ask = [&](const std::string& name) {
    asked.push_back(name);
    OverwriteAnswer a = replies.front();
    replies.erase(replies.begin());
    return a;
  };
  OverwriteAnswer state = OverwriteAnswer::None;

  // A free path is taken without a question.
  EXPECT_EQ(ResolveOutputConflict("/o/c.JPG", "c.JPG", state, ask, disk.Exists()), "/o/c.JPG");
  EXPECT_TRUE(asked.empty());

  replies = {OverwriteAnswer::Yes, OverwriteAnswer::No, OverwriteAnswer::NoToAll};
  EXPECT_EQ(ResolveOutputConflict("/o/a.JPG", "a.JPG", state, ask, disk.Exists()), "/o/a.JPG");
  // The same path again after Yes is asked again: a single Yes covers one file only.
  EXPECT_EQ(ResolveOutputConflict("/o/a.JPG", "a.JPG", state, ask, disk.Exists()), "/o/a_(001).JPG");
  EXPECT_EQ(ResolveOutputConflict("/o/b.JPG", "b.JPG", state, ask, disk.Exists()), "/o/b_(001).JPG");
  EXPECT_EQ(asked, (std::vector<std::string>{"a.JPG", "a.JPG", "b.JPG"}));
  // After "全否" no more questions: numbered names.
  EXPECT_EQ(ResolveOutputConflict("/o/a.JPG", "a.JPG", state, ask, disk.Exists()), "/o/a_(001).JPG");
  EXPECT_EQ(asked.size(), 3u);

  state = OverwriteAnswer::None;
  // YesToAll is kept in the state, so "b.JPG" is overwritten without a fourth question.
  replies = {OverwriteAnswer::YesToAll};
  EXPECT_EQ(ResolveOutputConflict("/o/a.JPG", "a.JPG", state, ask, disk.Exists()), "/o/a.JPG");
  EXPECT_EQ(ResolveOutputConflict("/o/b.JPG", "b.JPG", state, ask, disk.Exists()), "/o/b.JPG");
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_EQ(state, OverwriteAnswer::YesToAll);
}

// A closed question returns No, which gives a numbered name and is stored as the state.
TEST(ResolveOutputConflict, ClosingTheQuestionCountsAsNo) {
  FakeDisk disk{{"/o/a.JPG"}};
  OverwriteAnswer state = OverwriteAnswer::None;
  auto closed = [](const std::string&) { return OverwriteAnswer::No; };
  EXPECT_EQ(ResolveOutputConflict("/o/a.JPG", "a.JPG", state, closed, disk.Exists()), "/o/a_(001).JPG");
  EXPECT_EQ(state, OverwriteAnswer::No);
}

TEST(ChooseOriginalPath, OnlyAnAnswerForThisOriginalReplacesIt) {
  // A value that no real answer has, marking a row where the question must not be asked.
  constexpr auto kNotAsked = static_cast<OverwriteAnswer>(-1);
  struct Case {
    OverwriteAnswer before;
    OverwriteAnswer reply;  // kNotAsked: the question must not come
    bool replaced;
    OverwriteAnswer after;
  };
  // Only the "to all" replies change the state; Yes and No leave it as it was. An earlier YesToAll
  // still asks, an earlier NoToAll does not.
  const Case cases[] = {
      {OverwriteAnswer::None, OverwriteAnswer::Yes, true, OverwriteAnswer::None},
      {OverwriteAnswer::None, OverwriteAnswer::No, false, OverwriteAnswer::None},
      // "全是" given for plain conflicts before does not cover an original: it is asked.
      {OverwriteAnswer::YesToAll, OverwriteAnswer::No, false, OverwriteAnswer::YesToAll},
      {OverwriteAnswer::YesToAll, OverwriteAnswer::Yes, true, OverwriteAnswer::YesToAll},
      {OverwriteAnswer::NoToAll, kNotAsked, false, OverwriteAnswer::NoToAll},
      {OverwriteAnswer::None, OverwriteAnswer::NoToAll, false, OverwriteAnswer::NoToAll},
      {OverwriteAnswer::None, OverwriteAnswer::YesToAll, true, OverwriteAnswer::YesToAll},
  };
  const FakeDisk disk{{"/p/a.JPG"}};
  for (const Case& c : cases) {
    OverwriteAnswer state = c.before;
    int asked = 0;
    const OutputChoice choice = ChooseOriginalPath(
        "/p/a.JPG", "a.JPG", state,
        [&](const std::string& name) {
          ++asked;
          EXPECT_EQ(name, "a.JPG");
          return c.reply;
        },
        disk.Exists());
    EXPECT_EQ(asked, c.reply == kNotAsked ? 0 : 1);
    EXPECT_EQ(choice.path, c.replaced ? "/p/a.JPG" : "/p/a_(001).JPG");
    EXPECT_EQ(choice.replace, c.replaced);
    EXPECT_EQ(state, c.after);
  }
  // Without anyone to ask, the original stays.
  OverwriteAnswer state = OverwriteAnswer::YesToAll;
  // With no function to ask, the original is kept, even when the state is YesToAll.
  EXPECT_EQ(ChooseOriginalPath("/p/a.JPG", "a.JPG", state, nullptr, disk.Exists()).path, "/p/a_(001).JPG");
}

}  // namespace
}  // namespace ornalume
