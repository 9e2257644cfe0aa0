// SPDX-License-Identifier: MIT
// The windows in English: the translation file covers every text of the windows, the language
// follows the user's locale, and the windows and the engine's texts they show speak English with
// the translation loaded and Chinese without it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <algorithm>

#include "app/job_file.h"
#include "app/photo_list.h"
#include "app/preset_file.h"
#include "app/window_rules.h"
#include "compose/metadata/photo_metadata.h"
#include "export/batch_run.h"
#include "export/export_options.h"
#include "export/photo_pipeline.h"
#include "export/run_outcome.h"
#include "export/run_report.h"
#include "library/logo_library.h"
#include "ui/engine_texts.h"
#include "ui/export_options_dialog.h"
#include "ui/interface_language.h"
#include "ui/run_summary_dialog.h"
#include "window_fixture.h"

namespace ornalume::test {
namespace {

// One .ts file: each (context, source) with its translations, and what is left unfinished.
struct TsEntries {
  // Keyed by context and source. The list holds the translation text recorded for the message.
  QMap<QPair<QString, QString>, QStringList> translations;
  // Messages marked unfinished, each as a "context: source" line for the failure output.
  QStringList unfinished;
};

// Streams the XML, tracking context, source and text in locals. They are reset at each message
// start and recorded at its end, so a message seen before any name element gets an empty context.
TsEntries ReadTs(const QString& path) {
  TsEntries entries;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  QString context;
  QString source;
  QStringList forms;
  bool unfinished = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto name = xml.name();
      // The context's name stays current for every message that follows, until the next name
      // element.
      if (name == QLatin1String("name")) {
        context = xml.readElementText();
      } else if (name == QLatin1String("message")) {
        source.clear();
        forms.clear();
        unfinished = false;
      } else if (name == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (name == QLatin1String("translation")) {
        // Only type="unfinished" sets the flag; any other type, or none, leaves it false.
        unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
        // A plural translation keeps its forms in child elements; a plain one is the text itself.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // Keeps the first text read for the message. IncludeChildElements makes child forms come
        // back as one joined text instead of raising an unexpected-element error.
        if (forms.isEmpty()) {
          forms << text;
        }
      } else if (name == QLatin1String("numerusform")) {
        forms << xml.readElementText();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
      // QMap::insert replaces an existing entry, so a repeated context and source keeps the forms
      // of the last such message.
      entries.translations.insert({context, source}, forms);
      if (unfinished) {
        entries.unfinished << context + QStringLiteral(": ") + source;
      }
    }
  }
  // A parse error fails the test, but the entries read so far are still returned.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return entries;
}

// What lupdate finds in the windows' sources today, as a fresh .ts file.
TsEntries LupdateOfTheWindows() {
  // The temporary folder lives until this function returns, which is after ReadTs has finished
  // reading the fresh file.
  QTemporaryDir temp;
  const QString fresh = temp.filePath(QStringLiteral("fresh_en.ts"));
  QProcess lupdate;
  // Both output channels are merged, so a failed run shows all of lupdate's messages in one text.
  lupdate.setProcessChannelMode(QProcess::MergedChannels);
  // Scans only src/ui, with src as the include path, writes no source locations, and puts the
  // result in the temporary file.
  lupdate.start(
      QStringLiteral(ORNALUME_LUPDATE),
      {QStringLiteral("-I"), QStringLiteral(ORNALUME_SOURCE_DIR "/src"), QStringLiteral("-locations"),
       QStringLiteral("none"), QStringLiteral(ORNALUME_SOURCE_DIR "/src/ui"), QStringLiteral("-ts"), fresh});
  // Allows up to 120000 ms, two minutes. A timeout or a nonzero exit fails the test with lupdate's
  // output, and ReadTs still tries to read the file.
  const bool finished = lupdate.waitForFinished(120000);
  EXPECT_TRUE(finished && lupdate.exitCode() == 0) << lupdate.readAll().toStdString();
  return ReadTs(fresh);
}

TEST(EnglishTranslation, CoversEveryTextOfTheWindows) {
  const QString committed = QStringLiteral(ORNALUME_SOURCE_DIR "/translations/ornalume_en.ts");
  const TsEntries ours = ReadTs(committed);
  const TsEntries found = LupdateOfTheWindows();
  // More than 150 messages must be found, so a scan that finds almost nothing cannot let the
  // coverage check below pass with nothing to compare.
  ASSERT_GT(found.translations.size(), 150);
  EXPECT_TRUE(ours.unfinished.isEmpty()) << ours.unfinished.join(QLatin1Char('\n')).toStdString();
  QStringList missing;
  // Only messages lupdate finds are required. Extra entries in the committed file are not
  // reported.
  for (auto it = found.translations.keyBegin(); it != found.translations.keyEnd(); ++it) {
    if (!ours.translations.contains(*it)) {
      missing << it->first + QStringLiteral(": ") + it->second;
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << "not in ornalume_en.ts:\n"
                                 << missing.join(QLatin1Char('\n')).toStdString();
  QStringList empty;
  for (auto it = ours.translations.cbegin(); it != ours.translations.cend(); ++it) {
    // A message with no text, or with any empty text, is listed. contains(QString()) matches an
    // empty text, because a null and an empty QString compare equal.
    if (it.value().isEmpty() || it.value().contains(QString())) {
      empty << it.key().first + QStringLiteral(": ") + it.key().second;
    }
  }
  EXPECT_TRUE(empty.isEmpty()) << "empty translations:\n" << empty.join(QLatin1Char('\n')).toStdString();
}

// The string literals of one C++ file that hold Chinese, outside comments, unescaped.
QStringList ChineseLiterals(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QString code = QString::fromUtf8(file.readAll());
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  QStringList found;
  QString literal;
  enum { kCode, kString, kChar, kLineComment, kBlockComment } state = kCode;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    // Past the end, next is a null QChar, which matches none of the characters tested below.
    const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
    switch (state) {
      case kCode:
        if (c == u'"') {
          state = kString;
          literal.clear();
        } else if (c == u'\'') {
          state = kChar;
        } else if (c == u'/' && next == u'/') {
          state = kLineComment;
        } else if (c == u'/' && next == u'*') {
          state = kBlockComment;
        }
        break;
      case kString:
        if (c == u'\\') {
          // An escape adds the escaped character and skips over it. \n becomes a newline and \"
          // adds a plain quote, so the literal "a\"b" is collected as a"b.
          literal += next == u'n' ? QChar(u'\n') : next;
          ++i;
        } else if (c == u'"') {
          state = kCode;
          // Only literals holding at least one Han character are kept; any other text is dropped.
          if (literal.contains(han)) {
            found << literal;
          }
        } else {
          literal += c;
        }
        break;
      case kChar:
        if (c == u'\\') {
          // Skipping the escaped character keeps '\'' from ending the literal early.
          ++i;
        } else if (c == u'\'') {
          state = kCode;
        }
        break;
      case kLineComment:
        if (c == u'\n') {
          state = kCode;
        }
        break;
      case kBlockComment:
        // The extra step also consumes the closing slash, so it cannot start anything new.
        if (c == u'*' && next == u'/') {
          state = kCode;
          ++i;
        }
        break;
    }
  }
  return found;
}

// Every Chinese text the windows' code writes is one lupdate finds (or a piece of one written
// over several lines), so none is shown untranslated.
TEST(EnglishTranslation, NoChineseTextBypassesTheTranslation) {
  // The fresh scan supplies the source texts that literals are compared against. An empty scan
  // stops the test, since it would leave nothing to compare with.
  const TsEntries found = LupdateOfTheWindows();
  ASSERT_FALSE(found.translations.isEmpty());
  QStringList sources;
  for (auto it = found.translations.keyBegin(); it != found.translations.keyEnd(); ++it) {
    sources << it->second;
  }
  QStringList bypassing;
  const QDir ui(QStringLiteral(ORNALUME_SOURCE_DIR "/src/ui"));
  // Only files directly in src/ui are scanned, sources and headers alike.
  for (const QString& name : ui.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
    for (const QString& literal : ChineseLiterals(ui.filePath(name))) {
      // A literal passes if any found source contains it. A string written across several lines
      // therefore passes piece by piece.
      const bool translated =
          std::any_of(sources.cbegin(), sources.cend(),
                      [&literal](const QString& source) { return source.contains(literal); });
      if (!translated) {
        bypassing << name + QStringLiteral(": ") + literal;
      }
    }
  }
  EXPECT_TRUE(bypassing.isEmpty()) << "Chinese texts outside tr():\n"
                                   << bypassing.join(QLatin1Char('\n')).toStdString();
}

TEST(InterfaceLanguage, FollowsTheUsersLocale) {
  using L = InterfaceLanguage;
  const struct {
    LocaleEnvironment env;
    L expected;
  } cases[] = {
      {{}, L::kChinese},                                                 // nothing set: the C locale
      {{"", "", "", "C.UTF-8"}, L::kChinese},                            // this machine's default
      {{"en", "", "", "C.UTF-8"}, L::kChinese},                          // LANGUAGE counts not under C
      {{"", "", "", "en_US.UTF-8"}, L::kEnglish},                        // LANG
      {{"", "", "", "en_GB"}, L::kEnglish},                              //
      {{"", "", "", "zh_CN.UTF-8"}, L::kChinese},                        //
      {{"", "", "en_AU.UTF-8", "zh_CN.UTF-8"}, L::kEnglish},             // LC_MESSAGES before LANG
      {{"", "zh_TW.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, L::kChinese},  // LC_ALL before both
      {{"", "POSIX", "", "en_US.UTF-8"}, L::kChinese},                   //
      {{"zh_CN:en", "", "", "en_US.UTF-8"}, L::kChinese},                // the first preference we speak
      {{"de:en_GB:zh", "", "", "de_DE.UTF-8"}, L::kEnglish},             //
      {{"fr", "", "", "en_US.UTF-8"}, L::kEnglish},                      // no preference we speak: LANG
      {{"", "", "", "de_DE.UTF-8"}, L::kChinese},                        // neither: the texts as written
  };
  // The fields print in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the same order as the
  // initialisers above.
  for (const auto& c : cases) {
    EXPECT_EQ(PickInterfaceLanguage(c.env), c.expected)
        << c.env.language << "|" << c.env.lc_all << "|" << c.env.lc_messages << "|" << c.env.lang;
  }
}

// The English translation installed for one test.
class EnglishLoaded {
 public:
  // Tries each translation folder in turn and stops at the first file that loads. Loaded is true
  // only when installing that file also succeeded.
  EnglishLoaded() {
    for (const QString& folder : TranslationFolders()) {
      if (translator_.load(QDir(folder).filePath(TranslationFileName(InterfaceLanguage::kEnglish)))) {
        loaded_ = QCoreApplication::installTranslator(&translator_);
        break;
      }
    }
  }
  // Removing the translator at the end of scope returns later code to the untranslated texts.
  ~EnglishLoaded() { QCoreApplication::removeTranslator(&translator_); }
  // Not copyable, because the application holds the address of translator_.
  EnglishLoaded(const EnglishLoaded&) = delete;
  EnglishLoaded& operator=(const EnglishLoaded&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

// True when any Han character appears anywhere in the text.
bool HasChinese(const QString& text) {
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return text.contains(han);
}

// What the engine writes that a window shows, made by the engine's own functions so a changed
// wording there shows up here.
std::vector<std::string> EngineTexts() {
  // Constants, plus calls whose arguments reach different wordings. Examples are RunCountsText
  // with several mixes of saved, failed and unprocessed counts, and SkippedPhotosText and
  // RunCancelledMessage with a count.
  std::vector<std::string> texts = {
      std::string(kResultSaved),
      std::string(kResultLoadFailed),
      std::string(kResultSaveFailed),
      std::string(kResultProcessFailed),
      std::string(kNoteOriginalKept),
      kMetadataUnreadableNote,
      std::string(kMessageNoFrames),
      std::string(kMessageNoPhotos),
      std::string(kMessageSomeFailed),
      std::string(kMessageNoFolder),
      std::string(kMessageFolderNotCreated),
      std::string(kLosslessCaption),
      std::string(kPngLevelCaption),
      std::string(kAvifSpeedCaption),
      std::string(kLimitSizeCaption),
      std::string(kLimitNotApplicable),
      kNoLogoCaption,
      SkippedPhotosText(3),
      RunCancelledMessage(1),
      RunCountsText(5, 0, 0),
      RunCountsText(5, 2, 0),
      RunCountsText(1, 0, 4),
      RunCountsText(0, 2, 3),
      TimeLeftText(1, 10, 10000000),
      TimeLeftText(1, 10, 100000),
      TimeLeftText(1, 3, 1000),
  };
  for (const char* caption : kLogoPositionCaptions) {
    texts.emplace_back(caption);
  }
  // Walks FailureReason by integer from kMissingFile to kWriteFailed, so the reasons in between
  // must be consecutive values.
  for (int reason = static_cast<int>(FailureReason::kMissingFile);
       reason <= static_cast<int>(FailureReason::kWriteFailed); ++reason) {
    texts.emplace_back(FailureReasonText(static_cast<FailureReason>(reason)));
  }
  for (OutputFormat format :
       {OutputFormat::kJpeg, OutputFormat::kPng, OutputFormat::kWebp, OutputFormat::kAvif,
        OutputFormat::kTiff, OutputFormat::kJxl, OutputFormat::kBmp}) {
    texts.push_back(DeleteCaptionFor(format));
  }
  // The form uses a store in a temporary path with Persist::kNo. Each output extension index is
  // selected in turn to collect its quality caption.
  TZTRegistryControl store(QTemporaryDir().filePath(QStringLiteral("s.reg")).toStdString());
  ExportOptionsForm form(store, ExportOptionsForm::Persist::kNo);
  for (int ext = 0; ext < static_cast<int>(kOutputExtensions.size()); ++ext) {
    form.SetExtIndex(ext);
    texts.push_back(form.Get().QualityCaption);
  }
  // Refusals of job and preset files, each behind its line number.
  const std::string job = "VeltOrnalume job 1\n";
  for (const std::string& text :
       {std::string(), std::string("hello\n"), std::string("VeltOrnalume job 9\n"),
        job + "[photo]\nrotation=9\n", job + "[photo]\npath=a.jpg\nframe=x.bmp\n",
        job + "[photo]\npath=a.jpg\nlogo-on=top\n", job + "[photo]\npath=a.jpg\npath=b.jpg\n",
        job + "rotation=1\n", job + "[photo]\nnonsense\n"}) {
    const JobParse parsed = ParseJobText(text, "/p/");
    // An empty error would mean the text was accepted, and then there would be no refusal text to
    // check.
    EXPECT_FALSE(parsed.error.empty()) << text;
    texts.push_back(parsed.error);
  }
  for (const std::string& text :
       {std::string(), std::string("[Preset]\nVersion=x\n"), std::string("[Preset]\nVersion=9\n"),
        std::string("[Preset]\n[Preset]\n")}) {
    const PresetParse parsed = ParsePresetText(text);
    EXPECT_FALSE(parsed.error.empty()) << text;
    texts.push_back(parsed.error);
  }
  for (const char* name : {"", "..", ".hidden", "a/b", "con", "a?"}) {
    // The text for each name is collected as returned, with no check that it is empty or not.
    texts.push_back(PresetNameFault(name));
  }
  texts.push_back(LeftOutNote({ExtraPicture::kGainMap}));
  // LeftOutNote is called with one kind and with three, so both the single and the listed wording
  // are covered.
  texts.push_back(LeftOutNote({ExtraPicture::kGainMap, ExtraPicture::kDepthMap, ExtraPicture::kOther}));
  PhotoRow row;
  row.ResultText = std::string(kResultSaved);
  row.Note = std::string(kMetadataUnreadableNote);
  RunSummary summary;
  summary.saved = 2;
  // The report message for two saved rows that both carry the metadata note.
  texts.push_back(MakeRunReport({row, row}, summary, {}).message);
  return texts;
}

TEST(EngineTextsShown, InEnglishWithTheTranslationAndUnchangedWithout) {
  const std::vector<std::string> texts = EngineTexts();
  // With no translator installed, ShownText must return every engine text unchanged.
  for (const std::string& text : texts) {
    EXPECT_EQ(ShownText(text), QString::fromStdString(text)) << text;
  }
  const EnglishLoaded english;
  ASSERT_TRUE(english.Loaded());
  for (const std::string& text : texts) {
    const QString shown = ShownText(text);
    EXPECT_FALSE(HasChinese(shown)) << text << " -> " << shown.toStdString();
    // A % left in the shown text would be a placeholder that was never filled in.
    EXPECT_FALSE(shown.contains(QLatin1Char('%'))) << text << " -> " << shown.toStdString();
  }
  // Expected English for chosen engine texts, followed by two texts that must pass through
  // untouched.
  const struct {
    std::string engine;
    const char* english;
  } cases[] = {
      {RunCountsText(1, 0, 0), "1 file saved."},
      {RunCountsText(5, 2, 3), "5 files saved, 2 failed, 3 not processed."},
      {SkippedPhotosText(2), "Skipped 2 photos already in the list"},
      {TimeLeftText(1, 10, 10000000), "About 25 h 0 min left"},
      {DeleteCaptionFor(OutputFormat::kPng), "First remove all PNG files from the output folder"},
      {LeftOutNote({ExtraPicture::kGainMap, ExtraPicture::kDepthMap}),
       "Only the main picture was written, not the file's HDR gain map, depth map"},
      {"Wood 01", "Wood 01"},                  // a name stays as it is
      {"已保存x个文件。", "已保存x个文件。"},  // not a text the engine makes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.engine), QString::fromUtf8(c.english)) << c.engine;
  }
  // A note made of two parts joined by "; " is shown with both parts in English.
  EXPECT_EQ(ShownNote(std::string(kMetadataUnreadableNote) + "; 已按最低质量保存, 仍超过 300 KB"),
            "Camera data unreadable; Saved at the lowest quality, still over 300 KB");
  EXPECT_EQ(ShownResultColumn(PhotoRow{}), QString());
  // Only the engine's own no-frame text is translated; any other frame name is shown as it is.
  EXPECT_EQ(ShownFrameText("(无)"), "(none)");
  EXPECT_EQ(ShownFrameText("Gold"), "Gold");
}

class WindowLanguageTest : public WindowTest {};

TEST_F(WindowLanguageTest, MainWindowCaptionsFollowTheTranslation) {
  Open();
  const auto captions = [this] {
    return QStringList{window->findChild<QPushButton*>(QStringLiteral("Button_StartOperate"))->text(),
                       window->findChild<QPushButton*>(QStringLiteral("Button_AppendFile"))->text(),
                       window->findChild<QGroupBox*>(QStringLiteral("GroupBox_DefaultLogo"))->title(),
                       List()->headerItem()->text(3),
                       Combo("ComboBox_RotateIndex")->itemText(1),
                       Combo("ComboBox_DefaultLogoPos")->currentText(),
                       List()->accessibleName()};
  };
  EXPECT_EQ(captions(),
            (QStringList{"开始处理", "添加", "缺省Logo设置", "处理结果", "顺90度", "右下", "文件列表"}));
  {
    const EnglishLoaded english;
    ASSERT_TRUE(english.Loaded());
    // Opening again while English is installed builds the window anew, so its captions follow the
    // translator. The Open after the scope brings the Chinese captions back.
    Open();
    EXPECT_EQ(captions(), (QStringList{"Start", "Add", "Default logo", "Result", "90° right", "Bottom right",
                                       "File list"}));
    // A label that names a drop-down for assistive technology speaks the same language.
    const auto* posLabel = window->findChild<QLabel*>(QStringLiteral("ComboBox_TextPos_Label"));
    ASSERT_NE(posLabel, nullptr);
    EXPECT_EQ(posLabel->accessibleName(), "Text position");
  }
  Open();
  EXPECT_EQ(captions().first(), "开始处理");
}

TEST(OptionsDialogLanguage, CaptionsFollowTheTranslation) {
  QTemporaryDir home;
  TZTRegistryControl store(home.filePath(QStringLiteral("settings.reg")).toStdString());
  const auto captions = [&store] {
    // A new dialog is built on each call, so its captions follow whichever translator is installed
    // at that moment.
    TFrmOrnalume_ProcOptions dialog(store, nullptr, {}, [](QWidget*, const QString&) {});
    return QStringList{dialog.windowTitle(),
                       dialog.findChild<QGroupBox*>(QStringLiteral("GroupBox_FileSave"))->title(),
                       dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox_UseNewPath"))->text(),
                       dialog.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->text(),
                       dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox_DelAllSameTypeFile"))->text()};
  };
  EXPECT_EQ(captions(), (QStringList{"图片导出处理", "文件保存选项", "新文件保存路径:", "取消",
                                     "操作前移除目的路径下的所有BMP文件"}));
  const EnglishLoaded english;
  ASSERT_TRUE(english.Loaded());
  EXPECT_EQ(captions(), (QStringList{"Export pictures", "Saving", "Save new files in:", "Cancel",
                                     "First remove all BMP files from the output folder"}));
}

TEST(RunSummaryLanguage, EngineTextsAreShownInEnglish) {
  PhotoRow failed;
  failed.Folder = "/p/";
  failed.FileName = "a.jpg";
  failed.ResultText = std::string(kResultSaveFailed);
  failed.ResultReason = std::string(FailureReasonText(FailureReason::kNoSpace));
  RunSummary summary;
  summary.saved = 1;
  summary.failed = 1;
  summary.message = std::string(kMessageSomeFailed);
  PhotoRow saved;
  saved.ResultText = std::string(kResultSaved);
  // The report is made before English is loaded, so it holds the engine's Chinese texts, which are
  // translated only when the dialog shows them.
  const RunReport report = MakeRunReport({saved, failed}, summary, {});
  const EnglishLoaded english;
  ASSERT_TRUE(english.Loaded());
  RunSummaryDialog dialog(report, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Note");
  EXPECT_EQ(dialog.Message(), "Some files could not be processed. Please check the reasons!");
  EXPECT_EQ(dialog.Counts(), "1 file saved, 1 failed.");
  const auto* details = dialog.findChild<QTreeWidget*>(QStringLiteral("TreeView_Failures"));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->headerItem()->text(2), "Reason");
  // The first item is the failed row, although the saved row came first in the input.
  EXPECT_EQ(details->topLevelItem(0)->text(1), "Could not save file");
  EXPECT_EQ(details->topLevelItem(0)->text(2), "Not enough disk space");
}

}  // namespace
}  // namespace ornalume::test
