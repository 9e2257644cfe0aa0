// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ornalume {

// The state of the overwrite question for one run.
enum class OverwriteAnswer { None, Yes, No, NoToAll, YesToAll };

using FileExistsFn = std::function<bool(const std::string& path)>;
// Asked with the output name (without folder) when a file of that name exists.
using OverwriteQuestionFn = std::function<OverwriteAnswer(const std::string& outputName)>;

bool FileExistsOnDisk(const std::string& path);

// The photo's file name, trimmed, without the part from its last '.' on.
std::string OutputBaseName(std::string_view fileName);

// Base name, then "_Frame(" + frameText + ")" when appendFrameName, then outputExt as given.
std::string ComposeOutputName(std::string_view fileName, bool appendFrameName, std::string_view frameText,
                              std::string_view outputExt);

// False for a name that would leave its folder or that no file system accepts: empty, ".", "..",
// or holding a folder separator or a NUL. A frame's display name ends up in output names, and it
// must not steer the output into another folder.
bool IsPlainFileName(std::string_view name);

// The first free "stem_(NNN).ext" variant of path (at least three digits, k = 1 … 65536); the
// 65536th candidate when every one exists. Empty for an empty (or blank) path.
std::string UniqueFileName(std::string_view path, const FileExistsFn& exists = FileExistsOnDisk);

// The path an output goes to, and whether it may replace a file there: only when the user agreed
// (Yes, YesToAll) or every numbered name is taken. A path chosen because it was free must be
// claimed without replacing, since another writer may take it before the file is complete.
struct OutputChoice {
  std::string path;
  bool replace = false;
};

// Settles a conflict for the full output path: YesToAll takes the path unlooked; a free path is
// taken; NoToAll numbers it; otherwise the question decides and its answer is kept in `answer`.
OutputChoice ChooseOutputPath(const std::string& path, const std::string& outputName, OverwriteAnswer& answer,
                              const OverwriteQuestionFn& ask, const FileExistsFn& exists = FileExistsOnDisk);
// Settles a conflict with one of the run's own photos: only an answer to the question for an
// original (askOriginal) replaces it; "全是" given before does not cover it, "全否" given before
// numbers it unasked. Answered with "全是", this original is replaced and the later plain
// conflicts are too, but a later original is asked again. No question (null) keeps the photo.
OutputChoice ChooseOriginalPath(const std::string& path, const std::string& outputName,
                                OverwriteAnswer& answer, const OverwriteQuestionFn& askOriginal,
                                const FileExistsFn& exists = FileExistsOnDisk);
// The path of ChooseOutputPath alone.
std::string ResolveOutputConflict(const std::string& path, const std::string& outputName,
                                  OverwriteAnswer& answer, const OverwriteQuestionFn& ask,
                                  const FileExistsFn& exists = FileExistsOnDisk);

}  // namespace ornalume
