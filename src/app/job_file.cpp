// SPDX-License-Identifier: MIT
#include "app/job_file.h"

#include <filesystem>
#include <set>

#include "app/keyed_text.h"
#include "platform/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPhotoSection = "[photo]";
constexpr std::string_view kLogoExtension = ".png";

// The keys of a photo section.
constexpr std::string_view kKeyPath = "path";
constexpr std::string_view kKeyRotation = "rotation";
constexpr std::string_view kKeyFrame = "frame";
constexpr std::string_view kKeyLogo = "logo";
constexpr std::string_view kKeyLogoPosition = "logo-position";
constexpr std::string_view kKeyLogoOn = "logo-on";

// Wraps the text in double quotes for error messages, without escaping anything inside it.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// The path as the job names it: relative with "/" where it lies below the job's folder.
std::string PathForJob(const std::string& path, const std::string& jobFolder) {
  // If absolute() fails, the path is used as given. Example: with jobFolder "/a/", the photo
  // "/a/b/p.jpg" gives "b/p.jpg". "/x/p.jpg" gives "../x/p.jpg", which is refused, so the absolute
  // path is written instead.
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error)
    absolute = fs::path(path);
  absolute = absolute.lexically_normal();
  const fs::path relative = absolute.lexically_relative(fs::path(jobFolder).lexically_normal());
  // An empty result (for example, different roots), a climb out with "..", or the folder itself
  // all fall back to the absolute path.
  if (!relative.empty() && *relative.begin() != ".." && !relative.is_absolute() && relative != ".")
    return relative.generic_string();
  return absolute.string();
}

// The strict ">" requires at least one character before the tail, so a value that is just ".ini"
// does not count.
bool EndsWithIgnoreCase(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - tail.size()), tail);
}

// Reads the sections of one job; the current photo is the last one of `job`.
class JobReader {
 public:
  // The folder is used to resolve relative "path=" values; ParseJobText passes it in.
  explicit JobReader(const std::string& jobFolder) : folder_(jobFolder) {}

  // Checks happen in this order: every line must be UTF-8, even skipped ones. The first line must
  // be the header, so a blank or comment first line fails. After that, blank and '#' lines are
  // skipped, '[' starts a section, and anything else must be "key=value". The first fault ends the
  // parse.
  JobParse Read(std::string_view text) {
    LineReader lines(text);
    std::string_view line;
    bool header = false;
    while (lines.Next(line)) {
      const int number = lines.Number();
      if (!IsWellFormedUtf8(line))
        return Fail(number, "不是 UTF-8 文本");
      if (!header) {
        if (auto fault = ReadHeader(line); !fault.empty())
          return Fail(number, fault);
        header = true;
        continue;
      }
      const std::string_view trimmed = Trim(line);
      if (trimmed.empty() || trimmed.front() == '#')
        continue;
      if (trimmed.front() == '[') {
        // Before a new section opens, the previous photo must have a path; that fault is reported
        // at the previous section's line.
        if (auto fault = EndSection(); !fault.empty())
          return Fail(section_line_, fault);
        // The section name is compared without regard to case, after trimming. "[Photo]" opens a
        // photo section.
        if (EqualsIgnoreAsciiCase(trimmed, kPhotoSection)) {
          JobPhoto photo;
          photo.Line = number;
          job_.Photos.push_back(std::move(photo));
          in_photo_ = true;
        } else if (trimmed.back() == ']') {
          in_photo_ = false;  // a section of a later version: its keys are passed over
        } else {
          return Fail(number, "节的名称没有以 \"]\" 结束");
        }
        in_section_ = true;
        section_line_ = number;
        // Duplicate keys are checked per section, so each photo may use each key once.
        seen_.clear();
        continue;
      }
      // The value is everything after the first '=' of the untrimmed line, spaces included. Only
      // the key is trimmed and ASCII-lowercased, so "Path" and "path" count as the same key.
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos)
        return Fail(number, "不是 \"键=值\" 的形式: " + Quoted(trimmed));
      if (!in_section_)
        return Fail(number, "\"键=值\" 出现在第一个 [photo] 之前");
      std::string key(Trim(line.substr(0, equals)));
      for (char& c : key)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      // Keys in sections of other kinds are checked for the "key=value" shape and then dropped.
      if (!in_photo_)
        continue;
      // The key is recorded before its value is read, so a repeated unknown key is also a fault.
      if (!seen_.insert(key).second)
        return Fail(number, "键 " + Quoted(key) + " 在同一张照片里出现了两次");
      if (auto fault = ReadValue(key, line.substr(equals + 1)); !fault.empty())
        return Fail(number, fault);
    }
    if (!header)
      return Fail(1, "不是任务文件: 缺少首行 \"" + std::string(kJobFileMagic) + " " +
                         std::to_string(kJobFileVersion) + "\"");
    // Closes the last section so that its photo is also checked for a path.
    if (auto fault = EndSection(); !fault.empty())
      return Fail(section_line_, fault);
    return {std::move(job_), {}};
  }

 private:
  static std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
      text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
      text.remove_suffix(1);
    return text;
  }

  // A failed parse has no job, and its error names the line.
  static JobParse Fail(int line, std::string_view message) {
    return {std::nullopt, LineFault(line, message)};
  }

  // The line is trimmed and must begin with the magic followed by exactly one space. "VeltOrnalume
  // job  1" (two spaces) fails because " 1" is not a number. Older versions down to 1 are
  // accepted; newer ones are refused.
  static std::string ReadHeader(std::string_view line) {
    const std::string expected = std::string(kJobFileMagic) + " ";
    line = Trim(line);
    if (line.substr(0, expected.size()) != expected)
      return "不是任务文件: 首行应为 \"" + expected + std::to_string(kJobFileVersion) + "\"";
    const auto version = ParseRangedNumber(line.substr(expected.size()), 1, INT32_MAX);
    if (!version)
      return "格式版本 " + Quoted(line.substr(expected.size())) + " 不是正整数";
    if (*version > kJobFileVersion)
      return "任务文件的格式版本 " + std::to_string(*version) + " 比本程序认识的 (" +
             std::to_string(kJobFileVersion) + ") 新";
    return {};
  }

  // Only photo sections need a path. in_section_ stays set, so later keys are still inside a
  // section.
  std::string EndSection() {
    if (in_photo_ && job_.Photos.back().Path.empty())
      return "这张照片没有 \"path=\"";
    in_photo_ = false;
    return {};
  }

  // Every value is unescaped first. "path" does not set HasSettings, while each other known key
  // does, so a photo with only a path keeps the defaults a photo without its own choices gets.
  std::string ReadValue(std::string_view key, std::string_view raw) {
    JobPhoto& photo = job_.Photos.back();
    const auto text = UnescapeValue(raw);
    if (!text)
      return "键 " + Quoted(key) + " 的值里有无效的 \"\\\" 转义";
    const std::string_view value = *text;
    if (key == kKeyPath) {
      if (value.empty())
        return "照片的路径是空的";
      if (value.find('\0') != std::string_view::npos)
        return "照片的路径里有空字符";
      const fs::path given(value);
      // Relative paths are joined to the job's folder, and every path is normalized. For example,
      // "sub/../p.jpg" in "/a/" becomes "/a/p.jpg".
      photo.Path = (given.is_absolute() ? given : fs::path(folder_) / given).lexically_normal().string();
      return {};
    }
    if (key == kKeyRotation) {
      const auto n = ParseRangedNumber(value, 0, 3);
      if (!n)
        return "rotation 应为 0 到 3 的整数, 而不是 " + Quoted(value);
      photo.RotateIndex = *n;
    } else if (key == kKeyFrame) {
      // "random" and "none" must match exactly, but the ".ini" ending may be in any case. The
      // slash test keeps frame values to bare file names.
      if (value != kJobFrameRandom && value != kJobFrameNone && !EndsWithIgnoreCase(value, ".ini"))
        return "frame 应为 random、none 或边框定义的文件名 (*.ini), 而不是 " + Quoted(value);
      if (value.find('/') != std::string_view::npos)
        return "frame 只写边框定义的文件名, 不带文件夹: " + Quoted(value);
      photo.Frame = value;
    } else if (key == kKeyLogo) {
      if (value != kJobLogoNone && value != kJobLogoUnset && !EndsWithIgnoreCase(value, kLogoExtension))
        return "logo 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 " + Quoted(value);
      photo.Logo = value;
    } else if (key == kKeyLogoPosition) {
      // "unset" is stored as -1, the same value JobText writes back as "unset".
      const auto n = value == kJobPositionUnset ? std::optional<int32_t>(-1) : ParseRangedNumber(value, 0, 7);
      if (!n)
        return "logo-position 应为 0 到 7 的整数或 unset, 而不是 " + Quoted(value);
      photo.LogoPos = *n;
    } else if (key == kKeyLogoOn) {
      if (value != "photo" && value != "border")
        return "logo-on 应为 photo 或 border, 而不是 " + Quoted(value);
      photo.LogoInPic = value == "photo";
    } else {
      // An unknown key in a photo section is accepted without marking the photo as having
      // settings.
      return {};  // a key of a later version
    }
    photo.HasSettings = true;
    return {};
  }

  // in_section_ turns on at the first section header; before that, any "key=value" line is a
  // fault.
  std::string folder_;
  JobFile job_;
  bool in_section_ = false;
  bool in_photo_ = false;
  int section_line_ = 0;
  std::set<std::string> seen_;
};

}  // namespace

JobParse ParseJobText(std::string_view text, const std::string& jobFolder) {
  return JobReader(jobFolder).Read(text);
}

// Paths are written relative where possible. A photo with settings gets all five setting keys, so
// reading the text back marks it HasSettings again. A photo without settings gets only its path.
std::string JobText(const JobFile& job, const std::string& jobFolder) {
  std::string text = std::string(kJobFileMagic) + " " + std::to_string(kJobFileVersion) + "\n";
  text += "# VeltOrnalume: photos and their own choices, one [photo] section each\n";
  for (const JobPhoto& photo : job.Photos) {
    text += "\n";
    text += kPhotoSection;
    text += "\n";
    text += std::string(kKeyPath) + "=" + EscapeValue(PathForJob(photo.Path, jobFolder)) + "\n";
    if (!photo.HasSettings)
      continue;
    text += std::string(kKeyRotation) + "=" + std::to_string(photo.RotateIndex) + "\n";
    text += std::string(kKeyFrame) + "=" + EscapeValue(photo.Frame) + "\n";
    text += std::string(kKeyLogo) + "=" + EscapeValue(photo.Logo) + "\n";
    text += std::string(kKeyLogoPosition) + "=" +
            (photo.LogoPos < 0 ? std::string(kJobPositionUnset) : std::to_string(photo.LogoPos)) + "\n";
    text += std::string(kKeyLogoOn) + "=" + (photo.LogoInPic ? "photo" : "border") + "\n";
  }
  return text;
}

// An absolute() failure falls back to the given path; the parent of the normalized path then goes
// through NormalizeFolderPath.
std::string JobFolderOf(const std::string& jobPath) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(jobPath), error);
  if (error)
    absolute = fs::path(jobPath);
  return NormalizeFolderPath(absolute.lexically_normal().parent_path().string());
}

// Only parse faults get the file's path prepended; a read failure's message already names the
// file.
JobParse ReadJobFile(const std::string& jobPath) {
  const std::optional<std::string> text = ReadWholeFile(jobPath);
  if (!text)
    return {std::nullopt, "无法读取任务文件 " + jobPath};
  JobParse parsed = ParseJobText(*text, JobFolderOf(jobPath));
  if (!parsed.job)
    parsed.error = jobPath + ": " + parsed.error;
  return parsed;
}

std::string WriteJobFile(const std::string& jobPath, const JobFile& job) {
  return WriteFileAtomically(jobPath, JobText(job, JobFolderOf(jobPath)));
}

// Each row's path is made absolute and normalized, keeping the row's own path if absolute() fails.
// Choices are translated only for rows that carry settings.
JobFile JobFromList(const PhotoList& list, const FrameCatalogue& catalogue,
                    const std::vector<std::string>& logoNames) {
  JobFile job;
  for (const PhotoRow& row : list.Rows()) {
    JobPhoto photo;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(row.FullPath()), error);
    photo.Path = error ? row.FullPath() : absolute.lexically_normal().string();
    const PhotoEntry& entry = row.Entry;
    photo.HasSettings = entry.HasSettings;
    if (entry.HasSettings) {
      photo.RotateIndex = entry.RotateIndex;
      // A frame reference the catalogue cannot find is written as "random", not as an error.
      if (entry.Frame == kFrameNone)
        photo.Frame = kJobFrameNone;
      else if (const FrameSkin* skin = catalogue.Find(entry.Frame))
        photo.Frame = skin->DefFile;
      else
        photo.Frame = kJobFrameRandom;
      const int32_t logo = entry.Logo.LogoIndex;
      // Logo indexes are 1-based into logoNames. For example, LogoIndex 2 with names {"a","b"}
      // gives "b.png". Any other index becomes "none" when it equals kLogoNone, otherwise "unset".
      if (logo >= 1 && static_cast<size_t>(logo) <= logoNames.size())
        photo.Logo = logoNames[static_cast<size_t>(logo) - 1] + std::string(kLogoExtension);
      else
        photo.Logo = logo == kLogoNone ? kJobLogoNone : kJobLogoUnset;
      // A position outside 0..7 is written as unset (-1).
      photo.LogoPos = entry.Logo.LogoPos >= 0 && entry.Logo.LogoPos <= 7 ? entry.Logo.LogoPos : -1;
      photo.LogoInPic = entry.Logo.LogoInPic;
    }
    job.Photos.push_back(std::move(photo));
  }
  return job;
}

// Photos are appended in job order; `added` counts only those actually listed.
JobOpening AddJobToList(const JobFile& job, PhotoList& list, const FrameCatalogue& catalogue,
                        const std::vector<std::string>& logoNames, bool skipMissing) {
  JobOpening opening;
  for (const JobPhoto& photo : job.Photos) {
    std::error_code error;
    // A failed check counts as missing, just as a path that is not a regular file does.
    if (skipMissing && !fs::is_regular_file(fs::path(photo.Path), error)) {
      opening.missingPhotos.push_back(photo.Path);
      continue;
    }
    PhotoEntry entry;
    if (photo.HasSettings) {
      entry.HasSettings = true;
      entry.RotateIndex = photo.RotateIndex;
      const std::string name = fs::path(photo.Path).filename().string();
      if (photo.Frame == kJobFrameNone) {
        entry.Frame = kFrameNone;
      } else if (photo.Frame != kJobFrameRandom) {
        // Definition file names are matched without regard to case. The reference is the catalogue
        // position plus one, so the first definition is 1.
        for (size_t i = 0; i < catalogue.Count(); ++i) {
          if (EqualsIgnoreAsciiCase(catalogue.At(i).DefFile, photo.Frame)) {
            entry.Frame = static_cast<FrameRef>(i + 1);
            break;
          }
        }
        // This test depends on entry.Frame holding kFrameUnassigned before the search, so a miss
        // leaves it unchanged.
        if (entry.Frame == kFrameUnassigned)
          opening.problems.push_back(name + ": 边框库中没有边框 " + Quoted(photo.Frame));
      }
      if (photo.Logo == kJobLogoNone) {
        entry.Logo.LogoIndex = kLogoNone;
      } else if (photo.Logo == kJobLogoUnset) {
        entry.Logo.LogoIndex = kLogoNoSelection;
      } else {
        // The parser only accepts logo names ending in ".png" (in any case), apart from "none" and
        // "unset". Cutting four bytes turns "Brand.PNG" into "Brand", which is then compared to
        // logoNames with case significant.
        const std::string_view wanted =
            std::string_view(photo.Logo).substr(0, photo.Logo.size() - kLogoExtension.size());
        entry.Logo.LogoIndex = kLogoNone;
        bool found = false;
        for (size_t i = 0; i < logoNames.size() && !found; ++i) {
          if (logoNames[i] == wanted) {
            entry.Logo.LogoIndex = static_cast<LogoRef>(i + 1);
            found = true;
          }
        }
        if (!found)
          opening.problems.push_back(name + ": Logo 库中没有 " + Quoted(photo.Logo));
      }
      entry.Logo.LogoPos = photo.LogoPos;
      entry.Logo.LogoInPic = photo.LogoInPic;
    }
    // The new row is taken to be the last one, so AddPhotoRow must append at the end.
    list.AddPhotoRow(photo.Path);
    PhotoRow& row = list.Row(list.Count() - 1);
    row.Entry = entry;
    row.FrameText = FrameColumnText(entry, catalogue);
    ++opening.added;
  }
  return opening;
}

bool ListHoldsOwnChoices(const PhotoList& list) {
  for (const PhotoRow& row : list.Rows()) {
    if (row.Entry.HasSettings)
      return true;
  }
  return false;
}

// A photo without settings shows an empty column, and so does a frame reference the catalogue
// cannot find.
std::string FrameColumnText(const PhotoEntry& entry, const FrameCatalogue& catalogue) {
  if (!entry.HasSettings)
    return {};
  if (entry.Frame == kFrameNone)
    return "(无)";
  const FrameSkin* skin = catalogue.Find(entry.Frame);
  return skin ? skin->DispName : std::string();
}

}  // namespace ornalume
