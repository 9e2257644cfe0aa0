// SPDX-License-Identifier: MIT
#include "ui/interface_language.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <optional>
#include <string_view>

#include "platform/library_location.h"

namespace ornalume {

namespace {

// "C", "POSIX" and "C.UTF-8" name no language: the texts as written.
bool IsPlainLocale(std::string_view name) {
  // The base ends at the first '.' or '@', so "C.UTF-8" gives "C"; with neither character the
  // whole name is kept.
  const std::string_view base = name.substr(0, name.find_first_of(".@"));
  return base == "C" || base == "POSIX";
}

// The language one locale name ("en_GB.UTF-8", "zh", "zh_TW") stands for, if we speak it.
std::optional<InterfaceLanguage> LanguageOf(std::string_view name) {
  // The code ends at the first '_', '.', '@' or '-', so "en_GB.UTF-8" gives "en" and "zh-Hans"
  // gives "zh"; any other code gives nullopt.
  const std::string_view code = name.substr(0, name.find_first_of("_.@-"));
  if (code == "zh") {
    return InterfaceLanguage::kChinese;
  }
  if (code == "en") {
    return InterfaceLanguage::kEnglish;
  }
  return std::nullopt;
}

std::string Variable(const char* name) {
  // An unset variable gives an empty string.
  return QString::fromLocal8Bit(qgetenv(name)).toStdString();
}

}  // namespace

LocaleEnvironment LocaleEnvironmentFromProcess() {
  return {Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

InterfaceLanguage PickInterfaceLanguage(const LocaleEnvironment& env) {
  // The messages locale is the first non-empty one of LC_ALL, LC_MESSAGES and LANG. For example
  // LC_MESSAGES "C" with LANGUAGE "en" still gives Chinese.
  std::string_view messages = env.lc_all;
  if (messages.empty()) {
    messages = env.lc_messages;
  }
  if (messages.empty()) {
    messages = env.lang;
  }
  if (messages.empty() || IsPlainLocale(messages)) {
    return InterfaceLanguage::kChinese;
  }
  std::string_view preferences = env.language;
  // Walks the colon-separated list in order: "fr:en_US:zh" skips fr and returns English at en_US;
  // empty entries match nothing.
  while (!preferences.empty()) {
    const size_t colon = preferences.find(':');
    const std::string_view one = preferences.substr(0, colon);
    if (const auto language = LanguageOf(one)) {
      return *language;
    }
    preferences = colon == std::string_view::npos ? std::string_view() : preferences.substr(colon + 1);
  }
  // No usable preference: the messages locale decides, so "de_DE" falls back to Chinese.
  return LanguageOf(messages).value_or(InterfaceLanguage::kChinese);
}

QString TranslationFileName(InterfaceLanguage language) {
  return language == InterfaceLanguage::kEnglish ? QStringLiteral("ornalume_en.qm") : QString();
}

QStringList TranslationFolders() {
  const LibraryPlaces places = LibraryPlacesFromEnvironment();
  QStringList folders;
  // The program's folder is tried before the samples folder; an empty base is skipped and each
  // remaining base gets a "translations" subfolder.
  for (const std::string& base : {places.exe_folder, places.samples_folder}) {
    if (!base.empty()) {
      folders << QDir(QString::fromStdString(base)).filePath(QStringLiteral("translations"));
    }
  }
  return folders;
}

bool WindowsTranslated() {
  constexpr const char* kProbe = QT_TRANSLATE_NOOP("EngineText", "无");
  // The probe text is compared with its own translation; a difference means a translator is
  // installed. A translation that leaves "无" unchanged reads as untranslated.
  return QCoreApplication::translate("EngineText", kProbe) != QString::fromUtf8(kProbe);
}

bool InstallInterfaceTranslations(QApplication& app, InterfaceLanguage language, const QStringList& folders) {
  // The default locale is set before the file is looked for, so it changes even when loading
  // fails.
  QLocale::setDefault(language == InterfaceLanguage::kEnglish
                          ? QLocale(QLocale::English, QLocale::UnitedStates)
                          : QLocale(QLocale::Chinese, QLocale::China));
  const QString file = TranslationFileName(language);
  if (file.isEmpty()) {
    return true;
  }
  // The first folder whose file exists and loads wins. The translator is parented to the app; one
  // that fails to load is deleted and the next folder is tried.
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(file);
    if (!QFileInfo::exists(path)) {
      continue;
    }
    auto* translator = new QTranslator(&app);
    if (translator->load(path)) {
      return QApplication::installTranslator(translator);
    }
    delete translator;
  }
  return false;
}

}  // namespace ornalume
