// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QApplication;

namespace ornalume {

// The languages the windows speak. Chinese is the language the texts are written in, so it needs
// no translation file.
enum class InterfaceLanguage { kChinese, kEnglish };

// The locale variables as the process found them, in the order gettext reads them.
struct LocaleEnvironment {
  std::string language;     // LANGUAGE: a colon-separated list of preferences
  std::string lc_all;       // LC_ALL
  std::string lc_messages;  // LC_MESSAGES
  std::string lang;         // LANG
};

LocaleEnvironment LocaleEnvironmentFromProcess();

// The language the windows use for `env`: the first of the user's preferences that is Chinese or
// English decides; a user who prefers neither, or runs under the C/POSIX locale, gets the texts as
// written. As in gettext, LANGUAGE counts only when the messages locale itself is not C/POSIX.
InterfaceLanguage PickInterfaceLanguage(const LocaleEnvironment& env);

// The file name of the windows' translation for `language` ("ornalume_en.qm"); empty for
// Chinese, which has none.
QString TranslationFileName(InterfaceLanguage language);

// Where a translation is looked for: beside the program (the build folder, a copied program
// folder), then in the installed program's data folder.
QStringList TranslationFolders();

// True while a translation of the windows is installed: layouts drawn for the Chinese captions
// then make room for longer ones.
bool WindowsTranslated();

// Installs the windows' translation and Qt's own texts for `language`, and makes the language the
// default locale (the file dialog names picture types in it). False when the windows' translation
// was wanted but not found in `folders`: the windows then keep their Chinese texts.
bool InstallInterfaceTranslations(QApplication& app, InterfaceLanguage language, const QStringList& folders);

}  // namespace ornalume
