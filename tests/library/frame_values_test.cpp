// SPDX-License-Identifier: MIT
#include "library/frame_values.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

// Checks ParseIntPair against a table of strings. Each PairCase pairs an input with the IntPair it
// must yield, and PrintTo makes gtest show a failing case by its quoted text.
struct PairCase {
  const char* text;
  IntPair expected;
};

// gtest finds this overload by argument lookup and uses it to name a parameter in failure output.
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseIntPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(ParseIntPairTest, SplitsAtTheFirstSpace) {
  EXPECT_EQ(ParseIntPair(GetParam().text), GetParam().expected);
}

// Only spaces split the halves, so a tab or comma inside the text makes one unreadable token ({0,
// 0}). A lone number lands in the second half ("40" gives {0, 40}). Each half takes 0x, 0X or $
// hex. A half too large for 32 bits reads as 0.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntPairTest,
                         ::testing::Values(PairCase{"40 30", {40, 30}}, PairCase{"40   30", {40, 30}},
                                           PairCase{"40 30 20", {40, 30}}, PairCase{"40", {0, 40}},
                                           PairCase{"40,30", {0, 0}}, PairCase{"x 30", {0, 30}},
                                           PairCase{"40 y", {40, 0}}, PairCase{"", {0, 0}},
                                           PairCase{"   ", {0, 0}}, PairCase{"  -5 $10  ", {-5, 16}},
                                           PairCase{"40\t30", {0, 0}}, PairCase{"0x10 0X20", {16, 32}},
                                           PairCase{"\t40 30\t", {40, 30}},
                                           PairCase{"99999999999 1", {0, 1}}));

}  // namespace
}  // namespace ornalume
