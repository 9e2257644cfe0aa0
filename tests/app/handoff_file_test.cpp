// SPDX-License-Identifier: MIT
#include "app/handoff_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace ornalume {
namespace {

using namespace std::string_literals;

// Tests the handoff format: a fixed four-byte magic followed by records, each a two-byte
// little-endian length and then the path's bytes XORed with a rolling key. The helpers Record and
// Sum rebuild that rule by hand, so both the decoder and EncodeHandoffRecords are checked against
// an independent copy. Further cases cover truncated and foreign input, and the exact command-line
// argument that makes ReadHandoffFile read. They also check which kinds of file
// ReadHandoffFileContents accepts and the length limit enforced when writing.
const std::string kMagic = "\xFC\xDE\x67\x45"s;

// Collects every path the decoder hands to its callback, in order; a record that never reaches the
// callback is simply absent.
std::vector<std::string> Decode(std::string_view bytes) {
  std::vector<std::string> rows;
  DecodeHandoffRecords(bytes, [&](const std::string& path) { rows.push_back(path); });
  return rows;
}

// Scrambles one record by hand from the format's rule, independently of the writer.
std::string Record(std::string_view plain, uint8_t key) {
  std::string out;
  // The length goes low byte first: a 300-byte path gives 0x2C and then 0x01.
  out += static_cast<char>(plain.size() & 0xFF);
  out += static_cast<char>(plain.size() >> 8);
  for (char c : plain) {
    // Each byte is XORed with the current key, and the key then steps by kHandoffKeyStep, wrapping
    // at 256.
    out += static_cast<char>(static_cast<uint8_t>(c) ^ key);
    key = static_cast<uint8_t>(key + kHandoffKeyStep);
  }
  return out;
}

// The byte sum modulo 256 is the key the next record starts from, so an empty path sums to 0.
uint8_t Sum(std::string_view plain) {
  uint8_t sum = 0;
  for (char c : plain)
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  return sum;
}

TEST(HandoffRecordsTest, SecondRecordIsKeyedByTheFirstRecordsByteSum) {
  const std::string first = "/photos/a.jpg", second = "/photos/b.jpg";
  // The first record starts from kHandoffInitialKey and the second from the first path's byte sum.
  const std::string bytes = kMagic + Record(first, kHandoffInitialKey) + Record(second, Sum(first));
  EXPECT_EQ(Decode(bytes), (std::vector<std::string>{first, second}));
  std::vector<std::string> paths = {first, second};
  // Encoding the same paths must give exactly these bytes; the nullptr is the error out-parameter
  // that the length test later passes as &error.
  EXPECT_EQ(EncodeHandoffRecords(paths, nullptr), bytes);
}

struct RecordsCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;
};

// Names each parameterised case in test output by its name instead of its bytes.
void PrintTo(const RecordsCase& c, std::ostream* os) {
  *os << c.name;
}

class HandoffDecodeTest : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(HandoffDecodeTest, DeliversCompleteRecordsOnly) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().rows);
}

// Only whole records are delivered. A wrong magic yields nothing even when a valid record follows.
// A lone trailing byte cannot hold a length. A length of 9 with only 3 bytes left drops that
// record but keeps the earlier ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffDecodeTest,
    ::testing::Values(
        RecordsCase{"Empty", "", {}}, RecordsCase{"ShortMagic", "\xFC\xDE\x67"s, {}},
        RecordsCase{"WrongMagic", "\xFC\xDE\x67\x46"s + Record("/a", kHandoffInitialKey), {}},
        RecordsCase{"MagicOnly", kMagic, {}},
        RecordsCase{"StrayByteIgnored", kMagic + Record("/a", kHandoffInitialKey) + "\x05", {"/a"}},
        RecordsCase{
            "TruncatedRecordDropped", kMagic + Record("/a", kHandoffInitialKey) + "\x09\x00/xy"s, {"/a"}},
        RecordsCase{"EmptyRecordResetsKeyToZero",
                    kMagic + Record("", kHandoffInitialKey) + Record("/b", 0),
                    {"", "/b"}},
        RecordsCase{"GbkPathDecoded",
                    kMagic + Record("/\xd5\xd5\xc6\xac/1.jpg", kHandoffInitialKey),
                    {"/照片/1.jpg"}}));

TEST(HandoffFileTest, ReadsOnlyWithExactlyTheArgumentSlashF) {
  testing::TempFolder temp;
  std::vector<std::string> photos = {"/p/1.jpg", "/p/照片.png"};
  const std::string path = temp.Path("~mdflmm.tmp");
  ASSERT_EQ(WriteHandoffFile(path, photos), "");

  // Only the single argument "/f" reads; upper case, an extra argument, no argument or "-f" each
  // deliver nothing.
  const std::pair<std::vector<std::string>, size_t> cases[] = {
      {{"/f"}, 2}, {{"/F"}, 0}, {{"/f", "x"}, 0}, {{}, 0}, {{"-f"}, 0}};
  for (const auto& [args, expected] : cases) {
    std::vector<std::string> rows;
    ReadHandoffFile(args, path, [&](const std::string& p) { rows.push_back(p); });
    EXPECT_EQ(rows.size(), expected) << (args.empty() ? "(none)" : args[0]);
    if (expected == 2) {
      EXPECT_EQ(rows, photos);
    }
  }
  // The file stays and reads again the same.
  std::vector<std::string> again;
  ReadHandoffFile(std::vector<std::string>{"/f"}, path, [&](const std::string& p) { again.push_back(p); });
  EXPECT_EQ(again, photos);
}

TEST(HandoffFileTest, IgnoresWhatIsNotOurOwnRegularFile) {
  testing::TempFolder temp;
  std::vector<std::string> rows;
  auto sink = [&](const std::string& p) { rows.push_back(p); };
  // A missing file delivers nothing and raises no failure.
  ReadHandoffFileContents(temp.Path("missing"), sink);

  std::vector<std::string> photos = {"/p/1.jpg"};
  ASSERT_EQ(WriteHandoffFile(temp.Path("real"), photos), "");
  std::filesystem::create_symlink(temp.Path("real"), temp.Path("link"));
  ReadHandoffFileContents(temp.Path("link"), sink);  // a link could point anywhere
  ASSERT_EQ(mkfifo(temp.Path("fifo").c_str(), 0600), 0);
  ReadHandoffFileContents(temp.Path("fifo"), sink);  // must not block
  std::filesystem::create_directory(temp.Path("dir"));
  ReadHandoffFileContents(temp.Path("dir"), sink);
  EXPECT_TRUE(rows.empty());

  ReadHandoffFileContents(temp.Path("real"), sink);
  EXPECT_EQ(rows, photos);
  // The written file carries no group read permission.
  EXPECT_EQ(std::filesystem::status(temp.Path("real")).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
}

TEST(HandoffFileTest, RefusesAPathTooLongForARecord) {
  // 70000 bytes cannot fit a two-byte length, whose largest value is 65535.
  std::vector<std::string> photos = {std::string(70000, 'a')};
  std::string error;
  EXPECT_EQ(EncodeHandoffRecords(photos, &error), "");
  EXPECT_NE(error.find("65535"), std::string::npos);
  testing::TempFolder temp;
  EXPECT_NE(WriteHandoffFile(temp.Path("h"), photos), "");
  // A failed encode leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(temp.Path("h")));
}

}  // namespace
}  // namespace ornalume
