// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ornalume {

// The hand-off file another program leaves for us: a magic number, then records of a 16-bit
// length and that many scrambled path bytes (GBK). These constants are the format; the writer and
// the reader take them from here only.
inline constexpr uint32_t kHandoffMagic = 0x4567DEFC;
inline constexpr uint8_t kHandoffInitialKey = 0x5A;
inline constexpr uint8_t kHandoffKeyStep = 0x3D;

// The file's name inside the temporary folder.
inline constexpr std::string_view kHandoffFileName = "~mdflmm.tmp";

// Receives one photo path (UTF-8) per record, in file order.
using HandoffSink = std::function<void(const std::string& path)>;

// Decodes the records of a whole file's bytes, stopping silently at a wrong magic number or a
// truncated record; the records before it are delivered.
void DecodeHandoffRecords(std::string_view bytes, const HandoffSink& sink);

// Reads the file when the command line (without the program name) is exactly "/f". Every failure
// ends the reading silently. The file is read only when it is a regular file owned by the current
// user, so that a file planted by someone else in a shared temporary folder is ignored.
void ReadHandoffFile(std::span<const std::string> args, const std::string& path, const HandoffSink& sink);

// As ReadHandoffFile without the command-line test.
void ReadHandoffFileContents(const std::string& path, const HandoffSink& sink);

// The file's bytes for these paths (UTF-8), or an error text when a path is longer than a
// record can hold.
std::string EncodeHandoffRecords(std::span<const std::string> paths, std::string* error);

// Writes the file (readable by its owner only). Returns an empty text on success, else the reason.
std::string WriteHandoffFile(const std::string& path, std::span<const std::string> paths);

}  // namespace ornalume
