// SPDX-License-Identifier: MIT
#include "app/preset_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/keyed_text.h"
#include "app/recent_list.h"
#include "app/settings_store.h"
#include "app/settings_table.h"
#include "compose/codec/output_format.h"
#include "library/logo_library.h"
#include "platform/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/collation.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

namespace fs = std::filesystem;

// The Logo value is one of these two words or a logo's file name with this extension.
constexpr std::string_view kLogoExtension = ".png";
constexpr std::string_view kLogoNoneWord = "none";
constexpr std::string_view kLogoUnsetWord = "unset";
// The output folder's history: the preset's folder goes first in it.
constexpr std::string_view kFolderHistoryPrefix = "FileSavePath";
// How many history entries LoadRecentList and StoreRecentListMatching keep.
constexpr int kFolderHistoryCount = 10;
// Longer names would not leave room for the extension in a file name of 255 bytes.
constexpr size_t kLongestPresetName = 200;

enum class Kind { Bool, Integer, Text, Logo, Folder };
// How a stored value outside the range is read by its owner: as its default, or as the nearest
// value in range.
enum class OutOfRange { Default, Nearest };

// low and high bound Integer keys only; Bool values are always checked against 0..1, and the other
// kinds have no bounds.
struct PresetKey {
  std::string_view name;
  Kind kind;
  int32_t low = 0;
  int32_t high = 0;
  OutOfRange outside = OutOfRange::Default;
};

// Sizes have no upper bound other than what int32 holds.
constexpr int32_t kAnySize = INT32_MAX;

// The order a preset file lists its keys in: the look, the logo, the text, the export options.
constexpr std::array kKeys = {
    PresetKey{"AutoOrient", Kind::Bool},
    PresetKey{"LogoScale", Kind::Integer, 0, kMaxLogoScale},
    PresetKey{kPresetLogoFile, Kind::Logo},
    PresetKey{"LogoPos", Kind::Integer, -1, 7},
    PresetKey{"OnPic", Kind::Bool},
    PresetKey{"TextTemplate", Kind::Text},
    PresetKey{"TextPos", Kind::Integer, 0, 8},
    PresetKey{"TextSize", Kind::Integer, kMinTextSizeTenths, kMaxTextSizeTenths},
    PresetKey{"TextColour", Kind::Integer, 0, 0xFFFFFF},
    PresetKey{"TextOpacity", Kind::Integer, 0, 100},
    PresetKey{"TextBold", Kind::Bool},
    PresetKey{"TextShadow", Kind::Bool},
    PresetKey{"FieldOverrides", Kind::Text},
    PresetKey{"UseNewPath", Kind::Bool},
    PresetKey{kPresetOutputFolder, Kind::Folder},
    PresetKey{"ExtIndex", Kind::Integer, 0, kExtIndexCount - 1},
    PresetKey{"JPEGQuality", Kind::Integer, kLowestQuality, kHighestQuality, OutOfRange::Nearest},
    PresetKey{"WebPQuality", Kind::Integer, kLowestQuality, kHighestQuality, OutOfRange::Nearest},
    PresetKey{"WebPLossless", Kind::Bool},
    PresetKey{"AVIFQuality", Kind::Integer, kLowestQuality, kHighestQuality, OutOfRange::Nearest},
    PresetKey{"AVIFSpeed", Kind::Integer, 0, kHighestAvifSpeed, OutOfRange::Nearest},
    PresetKey{"JXLQuality", Kind::Integer, kLowestQuality, kHighestQuality, OutOfRange::Nearest},
    PresetKey{"JXLLossless", Kind::Bool},
    PresetKey{"PNGLevel", Kind::Integer, 0, kHighestPngLevel, OutOfRange::Nearest},
    PresetKey{"LimitSize", Kind::Bool},
    PresetKey{"MaxSizeKB", Kind::Integer, 1, kMaxSizeLimitKB, OutOfRange::Nearest},
    PresetKey{"MoveToRecy", Kind::Bool},
    PresetKey{"AppendStr", Kind::Bool},
    PresetKey{"KeepSize", Kind::Bool},
    PresetKey{"ReSize", Kind::Bool},
    PresetKey{"NWidth", Kind::Integer, 1, kAnySize, OutOfRange::Nearest},
    PresetKey{"NHeight", Kind::Integer, 1, kAnySize, OutOfRange::Nearest},
    PresetKey{"AspectType", Kind::Integer, 0, 2},
    PresetKey{"ReFilter", Kind::Integer, 0, 1},
    PresetKey{"OnlyZOut", Kind::Bool},
    PresetKey{"KeepWideGamut", Kind::Bool},
    PresetKey{"MetadataMode", Kind::Integer, 0, kMetadataModeCount - 1},
};

// Linear and ignoring ASCII case; the pointer it returns into kKeys also gives the key's slot
// index in ParsePresetText.
const PresetKey* FindKey(std::string_view name) {
  for (const PresetKey& key : kKeys) {
    if (EqualsIgnoreAsciiCase(key.name, name))
      return &key;
  }
  return nullptr;
}

// Wraps in double quotes without escaping any inner ones.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// Only spaces and tabs count as blanks.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view tail) {
  // The text must be longer than the tail, so a bare ".png" does not count as a file name, while
  // "a.PNG" does.
  return text.size() > tail.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - tail.size()), tail);
}

// Reads one value by its key's kind; an empty text on success, else why the value is refused.
std::string ReadValue(const PresetKey& key, std::string_view raw, PresetData& data) {
  // Every kind is unescaped first, so a malformed escape is refused whatever the key.
  const auto text = UnescapeValue(raw);
  if (!text)
    return Quoted(key.name) + " 的值里有无效的 \"\\\" 转义";
  switch (key.kind) {
    case Kind::Bool: {
      const auto n = ParseRangedNumber(*text, 0, 1);
      if (!n)
        return Quoted(key.name) + " 应为 0 或 1, 而不是 " + Quoted(*text);
      data = *n;
      return {};
    }
    case Kind::Integer: {
      const auto n = ParseRangedNumber(*text, key.low, key.high);
      if (!n)
        return Quoted(key.name) + " 应为 " + std::to_string(key.low) + " 到 " + std::to_string(key.high) +
               " 的整数, 而不是 " + Quoted(*text);
      data = *n;
      return {};
    }
    // The two words match only in lower case; a file name needs the extension in any case and must
    // not contain '/'.
    case Kind::Logo:
      if (*text != kLogoNoneWord && *text != kLogoUnsetWord &&
          (!EndsWithIgnoreCase(*text, kLogoExtension) || text->find('/') != std::string::npos))
        return Quoted(key.name) + " 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 " + Quoted(*text);
      data = *text;
      return {};
    case Kind::Folder:
      if (text->find('\0') != std::string::npos)
        return Quoted(key.name) + " 里有空字符";
      data = *text;
      return {};
    case Kind::Text:
      data = *text;
      return {};
  }
  // Reached by no listed kind; each case returns on its own.
  return {};
}

// Numbers are written bare; only texts go through EscapeValue, which ReadValue undoes with
// UnescapeValue.
std::string WriteValue(const PresetData& data) {
  if (const auto* n = std::get_if<int32_t>(&data))
    return std::to_string(*n);
  return EscapeValue(std::get<std::string>(data));
}

// Keys missing from the settings table default to 0.
int32_t IntegerDefault(std::string_view name) {
  const std::optional<SettingInfo> info = FindSetting(name);
  return info ? info->default_number : 0;
}

}  // namespace

// The first value whose name matches ignoring ASCII case, or null.
const PresetData* Preset::Find(std::string_view name) const {
  for (const PresetValue& value : values) {
    if (EqualsIgnoreAsciiCase(value.name, name))
      return &value.data;
  }
  return nullptr;
}

// Works line by line: invalid UTF-8 anywhere fails, blank lines and ';' or '#' lines are skipped,
// and a bracketed line switches into or out of the preset section. Only keys inside that section
// are read, but every other non-comment line must still hold '='. Unknown keys are skipped, a
// repeated key or Version fails, and a missing Version is accepted.
PresetParse ParsePresetText(std::string_view text) {
  const auto fail = [](int line, std::string_view message) {
    return PresetParse{std::nullopt, LineFault(line, message)};
  };
  LineReader lines(text);
  std::string_view line;
  // One slot per key of kKeys, so the result comes out in kKeys order whatever order the file
  // used.
  std::vector<std::optional<PresetData>> found(kKeys.size());
  bool seenSection = false;
  bool inSection = false;
  bool seenVersion = false;
  while (lines.Next(line)) {
    const int number = lines.Number();
    if (!IsWellFormedUtf8(line))
      return fail(number, "不是 UTF-8 文本");
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
      continue;
    if (trimmed.front() == '[') {
      // A lone "[" fails here too, since its last character is the '[' itself.
      if (trimmed.back() != ']')
        return fail(number, "节的名称没有以 \"]\" 结束");
      const std::string_view section = Trim(trimmed.substr(1, trimmed.size() - 2));
      inSection = EqualsIgnoreAsciiCase(section, kPresetSection);
      // Other sections may repeat; only a second preset section fails.
      if (inSection && seenSection)
        return fail(number, "节 " + Quoted(kPresetSection) + " 出现了两次");
      seenSection = seenSection || inSection;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return fail(number, "不是 \"键=值\" 的形式: " + Quoted(trimmed));
    if (!inSection)
      continue;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view raw = line.substr(equals + 1);
    if (EqualsIgnoreAsciiCase(name, "Version")) {
      if (seenVersion)
        return fail(number, "\"Version\" 出现了两次");
      seenVersion = true;
      const auto version = ParseRangedNumber(Trim(raw), 1, INT32_MAX);
      if (!version)
        return fail(number, "\"Version\" 应为正整数, 而不是 " + Quoted(Trim(raw)));
      // Newer formats are refused outright; a version from 1 up to kPresetVersion is read with
      // whatever keys it has.
      if (*version > kPresetVersion)
        return fail(number, "预设的格式版本 " + std::to_string(*version) + " 比本程序认识的 (" +
                                std::to_string(kPresetVersion) + ") 新");
      continue;
    }
    const PresetKey* key = FindKey(name);
    if (key == nullptr)
      continue;  // a key of a later version or of another program
    std::optional<PresetData>& slot = found[static_cast<size_t>(key - kKeys.data())];
    if (slot)
      return fail(number, "键 " + Quoted(key->name) + " 出现了两次");
    PresetData data;
    // Numbers may stand between blanks; texts are kept as written.
    const bool number_kind = key->kind == Kind::Bool || key->kind == Kind::Integer;
    if (std::string fault = ReadValue(*key, number_kind ? Trim(raw) : raw, data); !fault.empty())
      return fail(number, fault);
    slot = std::move(data);
  }
  if (!seenSection)
    return fail(std::max(lines.Number(), 1), "不是预设文件: 没有 [" + std::string(kPresetSection) + "] 节");
  Preset preset;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (found[i])
      preset.values.push_back({std::string(kKeys[i].name), std::move(*found[i])});
  }
  return {std::move(preset), {}};
}

// Values are written in the preset's own order with their stored names. They follow a comment
// line, the section header and the current Version, and each line ends in '\n'.
std::string PresetText(const Preset& preset) {
  std::string text = "; VeltOrnalume preset: the look of the outputs and the export options\n";
  text += '[';
  text += kPresetSection;
  text += "]\n";
  text += "Version=" + std::to_string(kPresetVersion) + "\n";
  for (const PresetValue& value : preset.values)
    text += value.name + "=" + WriteValue(value.data) + "\n";
  return text;
}

Preset CapturePreset(TZTRegistryControl& store, const std::vector<std::string>& logoNames) {
  Preset preset;
  // The logo is resolved once from the stored Logo, LogoPos and OnPic, counting the library's
  // names plus one. Both the Logo and LogoPos values below come from it.
  const LogoChoice logo = ResolveLogoDefaults(
      static_cast<int>(logoNames.size()) + 1, store.ReadInteger("", "Logo", kLogoNoSelection),
      store.ReadInteger("", "LogoPos", kLogoBottomRight), store.ReadBool("", "OnPic", true));
  for (const PresetKey& key : kKeys) {
    const std::string name(key.name);
    switch (key.kind) {
      case Kind::Bool:
        // Bools default to the settings table's default and are stored as 0 or 1.
        preset.values.push_back({name, store.ReadBool("", name, IntegerDefault(name) != 0) ? 1 : 0});
        break;
      case Kind::Integer: {
        if (name == "LogoPos") {
          preset.values.push_back({name, logo.LogoPos});
          break;
        }
        const std::optional<SettingInfo> info = FindSetting(name);
        const int32_t fallback = IntegerDefault(name);
        int32_t value = store.ReadInteger("", name, fallback);
        // The setting's own clamp applies first, then the key's range. A Nearest key is pulled to
        // the nearest bound, so a stored JPEGQuality above kHighestQuality becomes
        // kHighestQuality. A Default key such as ExtIndex falls back to its default instead.
        if (info)
          value = ApplySimpleClamp(info->clamp, value);
        if (value < key.low || value > key.high)
          value = key.outside == OutOfRange::Nearest ? std::clamp(value, key.low, key.high) : fallback;
        preset.values.push_back({name, value});
        break;
      }
      case Kind::Text:
        preset.values.push_back({name, store.ReadString("", name, "")});
        break;
      case Kind::Logo: {
        // kLogoNone writes "none", and an index from 1 to the name count writes that logo's file
        // name (index 1 is logoNames[0]). Anything else writes "unset".
        std::string file(logo.LogoIndex == kLogoNone ? kLogoNoneWord : kLogoUnsetWord);
        if (logo.LogoIndex >= 1 && static_cast<size_t>(logo.LogoIndex) <= logoNames.size())
          file = logoNames[static_cast<size_t>(logo.LogoIndex) - 1] + std::string(kLogoExtension);
        preset.values.push_back({name, file});
        break;
      }
      case Kind::Folder: {
        // The folder is the history's edit text; when that is empty the key is left out, and
        // ApplyPreset then leaves the output folder alone.
        RecentListModel history;
        LoadRecentList(history, store, kFolderHistoryCount, "", kFolderHistoryPrefix);
        if (!history.edit_text.empty())
          preset.values.push_back({name, history.edit_text});
        break;
      }
    }
  }
  return preset;
}

// Values whose names kKeys does not know are skipped. A logo or folder that cannot be used here
// leaves its setting unchanged and adds a line to the returned problems, while the other values
// are still written.
std::vector<std::string> ApplyPreset(const Preset& preset, TZTRegistryControl& store,
                                     const std::vector<std::string>& logoNames) {
  std::vector<std::string> problems;
  for (const PresetValue& value : preset.values) {
    const PresetKey* key = FindKey(value.name);
    if (key == nullptr)
      continue;
    switch (key->kind) {
      case Kind::Bool:
        store.WriteBool("", key->name, std::get<int32_t>(value.data) != 0);
        break;
      case Kind::Integer:
        store.WriteInteger("", key->name, std::get<int32_t>(value.data));
        break;
      case Kind::Text:
        store.WriteString("", key->name, std::get<std::string>(value.data));
        break;
      case Kind::Logo: {
        const std::string& file = std::get<std::string>(value.data);
        // The extension is cut off and the rest must equal a library name exactly, case included.
        // The stored index is one past its position in logoNames, matching how CapturePreset reads
        // it back.
        int32_t index = file == kLogoNoneWord ? kLogoNone : kLogoNoSelection;
        if (file != kLogoNoneWord && file != kLogoUnsetWord) {
          const std::string_view wanted =
              std::string_view(file).substr(0, file.size() - kLogoExtension.size());
          const auto it = std::find(logoNames.begin(), logoNames.end(), wanted);
          if (it == logoNames.end()) {
            problems.push_back("Logo 库中没有 " + Quoted(file) + ", 缺省Logo未改变");
            break;
          }
          index = static_cast<int32_t>(it - logoNames.begin()) + 1;
        }
        store.WriteInteger("", "Logo", index);
        break;
      }
      case Kind::Folder: {
        const std::string& folder = std::get<std::string>(value.data);
        std::error_code error;
        // The error_code overload keeps a failed check from throwing; a path that cannot be
        // checked counts as missing.
        if (folder.empty() || !fs::is_directory(fs::path(folder), error)) {
          problems.push_back("输出文件夹 " + Quoted(folder) + " 在本机不存在, 输出文件夹未改变");
          break;
        }
        RecentListModel history;
        LoadRecentList(history, store, kFolderHistoryCount, "", kFolderHistoryPrefix);
        // The folder goes into the history through StoreRecentListMatching, with SameFolder
        // deciding which existing entry names the same folder.
        StoreRecentListMatching(history, store, folder, SameFolder, kFolderHistoryPrefix, "",
                                kFolderHistoryCount);
        break;
      }
    }
  }
  return problems;
}

// Checks run in order and the first fault is returned; an empty text means the name is usable. The
// length limit counts bytes, not characters.
std::string PresetNameFault(std::string_view name) {
  if (name.empty())
    return "预设名称不能为空";
  if (name.size() > kLongestPresetName)
    return "预设名称太长";
  if (!IsWellFormedUtf8(name))
    return "预设名称不是有效的文字";
  if (name == "." || name == ".." || name.find("..") != std::string_view::npos)
    return "预设名称不能含有 \"..\"";
  if (name.front() == '.')
    return "预设名称不能以 \".\" 开头";
  if (name.back() == '.' || name.back() == ' ')
    return "预设名称不能以 \".\" 或空格结尾";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      return "预设名称不能含有控制字符";
    if (c == '/' || c == '\\')
      return "预设名称不能含有路径分隔符";
    if (std::strchr("<>:\"|?*", c) != nullptr)
      return "预设名称不能含有 < > : \" | ? *";
  }
  // Names other systems keep for devices, alone or before an extension.
  const std::string_view stem = name.substr(0, name.find('.'));
  // The stem before the first '.' is checked, so "con.backup" and "Aux.old" are refused, as are
  // "COM1" and "lpt9", but not "COM10".
  const std::string_view trimmed = Trim(stem);
  for (std::string_view reserved : {"CON", "PRN", "AUX", "NUL"}) {
    if (EqualsIgnoreAsciiCase(trimmed, reserved))
      return Quoted(name) + " 是系统保留的名称";
  }
  if (trimmed.size() == 4 &&
      (EqualsIgnoreAsciiCase(trimmed.substr(0, 3), "COM") ||
       EqualsIgnoreAsciiCase(trimmed.substr(0, 3), "LPT")) &&
      trimmed[3] >= '0' && trimmed[3] <= '9')
    return Quoted(name) + " 是系统保留的名称";
  return {};
}

// The library folder is normalised, and the result always ends in the separator so a file name can
// be appended.
std::string PresetFolderOf(const std::string& libraryFolder) {
  return NormalizeFolderPath(libraryFolder) + std::string(kPresetFolderName) +
         std::string(1, kFolderSeparator);
}

// An unusable name gives an empty path; SavePreset and DeletePreset rule that out by checking
// PresetNameFault first.
std::string PresetPath(const std::string& libraryFolder, std::string_view name) {
  if (!PresetNameFault(name).empty())
    return {};
  // A preset copied in as "NAME.INI" is the same preset: the file keeps its own spelling.
  const std::string folder = PresetFolderOf(libraryFolder);
  const std::string file = std::string(name) + std::string(kPresetExtension);
  if (std::optional<std::string> existing = FindInFolderIgnoreCase(folder, file))
    return *existing;
  return folder + file;
}

std::vector<std::string> ListPresets(const std::string& libraryFolder, const Collation& collation) {
  std::vector<std::string> names;
  for (const std::string& file : ListFilesWithExtension(PresetFolderOf(libraryFolder), "INI")) {
    std::string name = file.substr(0, file.size() - kPresetExtension.size());
    // Names that PresetNameFault refuses are left out, so every listed name can be passed to
    // PresetPath, SavePreset and DeletePreset.
    if (PresetNameFault(name).empty())
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return collation.LessIgnoreCase(a, b); });
  return names;
}

PresetParse ReadPresetFile(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text)
    return {std::nullopt, "无法读取预设文件 " + path};
  PresetParse parsed = ParsePresetText(*text);
  // Only a failed parse gets the path put before its message.
  if (!parsed.preset)
    parsed.error = path + ": " + parsed.error;
  return parsed;
}

std::string SavePreset(const std::string& libraryFolder, std::string_view name, const Preset& preset) {
  if (std::string fault = PresetNameFault(name); !fault.empty())
    return fault;
  const std::string folder = PresetFolderOf(libraryFolder);
  std::error_code error;
  // An existing folder is no error for create_directories.
  fs::create_directories(fs::path(folder), error);
  if (error)
    return "无法创建文件夹 " + folder + ": " + error.message();
  const std::string path = PresetPath(libraryFolder, name);
  struct stat info {};
  // lstat does not follow links, so a link, folder or other non-regular file at the path is
  // refused rather than written through; a missing file is fine.
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return path + " 不是普通文件, 预设没有保存";
  // WriteFileAtomically returns an empty text on success, otherwise the reason it failed.
  if (std::string written = WriteFileAtomically(path, PresetText(preset)); !written.empty())
    return "无法保存预设 " + path + ": " + written;
  return {};
}

std::string DeletePreset(const std::string& libraryFolder, std::string_view name) {
  if (std::string fault = PresetNameFault(name); !fault.empty())
    return fault;
  const std::string path = PresetPath(libraryFolder, name);
  struct stat info {};
  // lstat sees a link itself, so a dangling link still counts as present, and std::remove deletes
  // the link, not its target.
  if (lstat(path.c_str(), &info) != 0)
    return "预设 " + Quoted(name) + " 不存在";
  if (S_ISDIR(info.st_mode))
    return path + " 是文件夹, 没有删除";
  if (std::remove(path.c_str()) != 0)
    return "无法删除 " + path + ": " + std::strerror(errno);
  return {};
}

}  // namespace ornalume
