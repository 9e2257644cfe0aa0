// SPDX-License-Identifier: MIT
#include <iostream>
#include <limits>

#include "app/settings_store.h"
#include "app/settings_table.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "platform/paths.h"

namespace ornalume::cli {

namespace {

// Implements the settings subcommand over the per-user settings store held by TZTRegistryControl.
// RunSettings points the store at the program's base key and dispatches on the positionals. List
// prints every stored value with its stored type. Get reads one settings-table value with the
// table's type and default, as the program would. Set checks the name against the table and then
// writes one value. Results are JSON lines on stdout; errors are one line on stderr with an exit
// code.
const char* TypeName(SettingType type) {
  switch (type) {
    case SettingType::Bool:
      return "bool";
    case SettingType::Integer:
      return "integer";
    case SettingType::Text:
      return "text";
  }
  return "";
}

int List(TZTRegistryControl& store) {
  // List skips the typed reads and loads the whole document, so it also shows values the settings
  // table does not know. A missing key means nothing was stored: nothing is printed and the exit
  // is still success.
  RegistryDocument doc = RegistryFile(store.SettingsFile()).Load();
  const RegistryKey* key = doc.FindKey(store.FullKeyPath(""));
  if (key == nullptr)
    return kExitOk;
  for (const RegistryValue& value : key->values) {
    JsonObject line;
    line.Add("name", value.name);
    if (value.IsDword()) {
      // The DWORD is widened from its unsigned form, so List never prints a negative number; an
      // all-ones DWORD prints as 4294967295.
      line.Add("type", "dword").Add("value", static_cast<int64_t>(std::get<uint32_t>(value.data)));
    } else {
      line.Add("type", "text").Add("value", std::get<std::string>(value.data));
    }
    std::cout << line.Str() << "\n";
  }
  return kExitOk;
}

int Get(TZTRegistryControl& store, const std::string& name) {
  std::optional<SettingInfo> info = FindSetting(name);
  if (!info) {
    std::cerr << "ornalume-cli settings: '" << name << "' is not a value of the settings table\n";
    return kExitFailed;
  }
  JsonObject line;
  line.Add("name", name).Add("type", TypeName(info->type));
  switch (info->type) {
    case SettingType::Bool:
      line.Add("value", store.ReadBool("", name, info->default_number != 0));
      break;
    case SettingType::Integer: {
      int32_t value = store.ReadInteger("", name, info->default_number);
      // Only a default of kind WorkAreaSeventh gets the null treatment; any other integer prints
      // the table's fallback when the read fails.
      if (!store.Succeeded() && info->default_kind == SettingDefault::WorkAreaSeventh) {
        // The default comes from the screen, which a headless run does not have.
        line.AddRaw("value", "null").Add("default", "screen work-area height div 7");
      } else {
        line.Add("value", value);
      }
      break;
    }
    case SettingType::Text: {
      std::string fallback(info->default_text);
      // An ExeFolder default replaces the table's text with the executable's folder, so the
      // printed value matches what the program would fall back to.
      if (info->default_kind == SettingDefault::ExeFolder)
        fallback = ExecutableFolder();
      line.Add("value", store.ReadString("", name, fallback));
      break;
    }
  }
  // This is the store's success flag after the read, the same flag the integer branch uses to spot
  // a fallback.
  line.Add("stored", store.Succeeded());
  std::cout << line.Str() << "\n";
  return kExitOk;
}

int Set(TZTRegistryControl& store, const std::string& name, const ArgParser& parser) {
  if (!FindSetting(name)) {
    std::cerr << "ornalume-cli settings: '" << name << "' is not a value of the settings table\n";
    return kExitFailed;
  }
  std::optional<std::string> dword = parser.Value("--dword");
  std::optional<std::string> text = parser.Value("--text");
  if (dword.has_value() == text.has_value()) {
    std::cerr << "ornalume-cli settings: set needs exactly one of --dword N and --text T\n";
    return kExitUsage;
  }
  if (dword) {
    std::optional<long long> number = ParseWholeNumber(*dword);
    // The range accepts both the signed and the unsigned reading of 32 bits; the double cast maps
    // them onto the same bits, so 4294967295 and -1 both store as -1.
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<uint32_t>::max()) {
      std::cerr << "ornalume-cli settings: --dword needs a 32-bit number, not '" << *dword << "'\n";
      return kExitUsage;
    }
    store.WriteInteger("", name, static_cast<int32_t>(static_cast<uint32_t>(*number)));
  } else {
    store.WriteString("", name, *text);
  }
  if (!store.Succeeded()) {
    std::cerr << "ornalume-cli settings: cannot write " << store.SettingsFile() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunSettings(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli settings (list | get NAME | set NAME (--dword N | --text T))",
      "Reads and writes the settings store (the per-user file standing in for the registry key\n"
      "\\Software\\Velt\\Ornalume). 'get' reads a value of the settings table with its own type and\n"
      "default, as the program does; 'list' prints every stored value with its stored type.");
  parser.Positional("list", "print every stored value: name, type (dword or text) and value");
  parser.Positional("get NAME", "read one value of the settings table (such as JPEGQuality or RecentName01)");
  parser.Positional("set NAME", "store one value of the settings table, as a DWORD or as a text");
  parser.Option("--dword", "N", "with set: the number to store (-2147483648 .. 4294967295)");
  parser.Option("--text", "T", "with set: the text to store");
  if (const auto exit = ParseCommandLine(parser, args, "settings"))
    return *exit;
  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  const auto& p = parser.Positionals();
  // list and get take no value options; giving --dword or --text with them falls through to the
  // usage error below instead of being ignored.
  const bool value_options = parser.Has("--dword") || parser.Has("--text");
  if (p.size() == 1 && p[0] == "list" && !value_options)
    return List(store);
  if (p.size() == 2 && p[0] == "get" && !value_options)
    return Get(store, p[1]);
  if (p.size() == 2 && p[0] == "set")
    return Set(store, p[1], parser);
  std::cerr << "ornalume-cli settings: expected 'list', 'get NAME' or 'set NAME (--dword N | --text T)'\n";
  return kExitUsage;
}

}  // namespace ornalume::cli
