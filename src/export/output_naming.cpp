// SPDX-License-Identifier: MIT
#include "export/output_naming.h"

#include <cstdio>
#include <filesystem>

#include "platform/paths.h"

namespace ornalume {

// Any error while checking, such as denied access, counts as the file not existing.
bool FileExistsOnDisk(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

// For example, " IMG_1.jpg " gives "IMG_1", "a.tar.gz" gives "a.tar", a name without a dot is kept
// whole, and ".hidden" gives an empty string.
std::string OutputBaseName(std::string_view fileName) {
  std::string name = TrimBlanks(fileName);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos)
    name.resize(dot);
  return name;
}

// For example, ("a.jpg", true, "Wood", ".PNG") gives "a_Frame(Wood).PNG"; frameText and outputExt
// are inserted unchecked.
std::string ComposeOutputName(std::string_view fileName, bool appendFrameName, std::string_view frameText,
                              std::string_view outputExt) {
  std::string name = OutputBaseName(fileName);
  if (appendFrameName) {
    name += "_Frame(";
    name += frameText;
    name += ')';
  }
  name += outputExt;
  return name;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    if (c == '\0' || c == '/')
      return false;
#ifdef _WIN32
    if (c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return false;
#endif
  }
  return true;
}

std::string UniqueFileName(std::string_view path, const FileExistsFn& exists) {
  const std::string trimmed = TrimBlanks(path);
  if (trimmed.empty())
    return {};
  // The start of the last name part is found so that a dot in a folder name is not taken as the
  // extension: "/x.d/photo" gets the stem "/x.d/photo" and no extension.
  size_t nameStart = 0;
  for (size_t i = trimmed.size(); i-- > 0;) {
    if (IsFolderBoundary(trimmed[i])) {
      nameStart = i + 1;
      break;
    }
  }
  size_t dot = trimmed.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    dot = trimmed.size();
  const std::string stem = trimmed.substr(0, dot);
  const std::string ext = trimmed.substr(dot);
  // "%03d" pads 1..999 to three digits and prints larger numbers wider, so "a.jpg" first tries
  // "a_(001).jpg". When no candidate is free, the loop ends holding "a_(65536).jpg".
  constexpr int kLast = 65536;
  std::string candidate;
  for (int k = 1; k <= kLast; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", k);
    candidate = stem + "_(" + number + ")" + ext;
    if (!exists(candidate))
      break;
  }
  return candidate;
}

namespace {

// replace is true only when even the last numbered candidate exists.
OutputChoice Numbered(const std::string& path, const FileExistsFn& exists) {
  std::string candidate = UniqueFileName(path, exists);
  // Every number taken: the last one is written over, as the numbering rule says.
  const bool taken = exists(candidate);
  return OutputChoice{std::move(candidate), taken};
}

}  // namespace

// A YesToAll given earlier does not skip the question here; only NoToAll does. A single Yes or No
// leaves answer unchanged, and a missing question counts as No, so the photo is numbered.
OutputChoice ChooseOriginalPath(const std::string& path, const std::string& outputName,
                                OverwriteAnswer& answer, const OverwriteQuestionFn& askOriginal,
                                const FileExistsFn& exists) {
  if (answer == OverwriteAnswer::NoToAll)
    return Numbered(path, exists);
  const OverwriteAnswer given = askOriginal ? askOriginal(outputName) : OverwriteAnswer::No;
  if (given == OverwriteAnswer::NoToAll || given == OverwriteAnswer::YesToAll)
    answer = given;
  if (given == OverwriteAnswer::Yes || given == OverwriteAnswer::YesToAll)
    return {path, true};
  return Numbered(path, exists);
}

OutputChoice ChooseOutputPath(const std::string& path, const std::string& outputName, OverwriteAnswer& answer,
                              const OverwriteQuestionFn& ask, const FileExistsFn& exists) {
  const auto numbered = [&] { return Numbered(path, exists); };
  // YesToAll is checked before the file's existence, so even a free path comes back with replace
  // set to true.
  if (answer == OverwriteAnswer::YesToAll)
    return {path, true};
  if (!exists(path))
    return {path, false};
  if (answer == OverwriteAnswer::NoToAll)
    return numbered();
  // The answer is stored whatever it is, so a plain Yes or No replaces an earlier None; a null
  // question counts as No and numbers the path.
  answer = ask ? ask(outputName) : OverwriteAnswer::No;
  if (answer == OverwriteAnswer::Yes || answer == OverwriteAnswer::YesToAll)
    return {path, true};
  return numbered();
}

std::string ResolveOutputConflict(const std::string& path, const std::string& outputName,
                                  OverwriteAnswer& answer, const OverwriteQuestionFn& ask,
                                  const FileExistsFn& exists) {
  // The replace flag is dropped, so the caller cannot tell an agreed overwrite from a free path.
  return ChooseOutputPath(path, outputName, answer, ask, exists).path;
}

}  // namespace ornalume
