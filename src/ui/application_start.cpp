// SPDX-License-Identifier: MIT
#include "ui/application_start.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/handoff_file.h"
#include "app/settings_store.h"
#include "app/start_arguments.h"
#include "export/engine_preview.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"
#include "platform/library_location.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/version.h"
#include "ui/about_box.h"
#include "ui/batch_run_controller.h"
#include "ui/instance_check.h"
#include "ui/interface_language.h"
#include "ui/main_window.h"
#include "ui/ui_style.h"

namespace ornalume {

int RunOrnalume(int argc, char** argv) {
  // --version and --help answer before Qt looks for a display.
  {
    const std::vector<std::string> early(argv + 1, argv + argc);
    const StartArguments asked = ParseStartArguments(early);
    if (asked.show_version) {
      std::cout << "ornalume (VeltOrnalume) " << ORNALUME_VERSION << "\n";
      return 0;
    }
    if (asked.show_help) {
      std::cout << StartUsage();
      return 0;
    }
  }
  QApplication app(argc, argv);
  // Qt has taken its own options out of argv by now.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const StartArguments start = ParseStartArguments(args);
  if (!start.error.empty()) {
    std::cerr << "ornalume: " << start.error << "\n" << StartUsage();
    return 2;
  }
  const InterfaceLanguage language = PickInterfaceLanguage(LocaleEnvironmentFromProcess());
  ApplyApplicationLook(app, language);
  if (!InstallInterfaceTranslations(app, language, TranslationFolders())) {
    std::cerr << "ornalume: no translation of the windows found; they stay in Chinese\n";
  }

  // Settings and the global folders come first; everything after may rely on them.
  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  const std::string tempFolder = TempFolder();

  const QString title = QString::fromUtf8(kApplicationTitle);
  // No display name: Qt would append it to the caption of every window and message box.
  QApplication::setApplicationName(QStringLiteral("VeltOrnalume"));
  // Lets the desktop match the window to the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("example.ornalume.VeltOrnalume"));

  // The guard runs before the window is built; a second copy stops here without a window,
  // handing its photos (command line and hand-off file) to the first.
  QStringList handed;
  for (const std::string& file : start.files) {
    handed << QString::fromStdString(file);
  }
  const std::string handoffPath = tempFolder + std::string(kHandoffFileName);
  SingleInstanceGuard guard(title);
  QWidget* front = nullptr;
  TFrmOrnalume_Main* receiver = nullptr;
  const bool first = CheckSingleInstance(
      guard, title, [&front, &receiver](const QStringList& files) { TakeKnock(front, receiver, files); },
      [&] {
        QStringList files = handed;
        if (start.read_handoff) {
          ReadHandoffFileContents(
              handoffPath, [&files](const std::string& path) { files << QString::fromStdString(path); });
        }
        return files;
      },
      [](const QString& caption, const QString& text) { QMessageBox::warning(nullptr, caption, text); });
  if (!first) {
    return 0;
  }

  // Where the frames and logos live: beside the program, or the user's own seeded library.
  const LibraryLocation location = LocateLibrary();
  for (const std::string& problem : location.problems) {
    std::cerr << "ornalume: frame library: " << problem << "\n";
  }
  const std::string& libraryFolder = location.folder;

  // The one library: the tree, the preview and the batch run all read this one. The logo lists
  // are filled with the window; the frames are read behind the splash.
  const Collation collation;
  RunLibrary library;
  library.Folder = libraryFolder;
  library.LoadLogos(collation);
  auto preview = std::make_unique<EnginePreview>(library);
  EnginePreview& engine = *preview;
  auto window = std::make_unique<TFrmOrnalume_Main>(store, library.Catalogue, std::move(preview),
                                                    libraryFolder, library.LogoNames());
  front = window.get();
  AttachBatchRun(*window, engine, store);

  // The about box stands as the splash, painted before the slow steps begin.
  auto splash = std::make_unique<TFrmAbout>();
  splash->ShowLibraryFolder(QString::fromStdString(libraryFolder));
  splash->ShowAsSplash();

  // An empty or missing Skin folder gives an empty tree.
  library.LoadFrames(collation);
  window->FillFrameTree();

  // Photos handed over by another program, then those named on the command line.
  const auto addRow = [&window](const std::string& path) { window->AddPhotoRow(path); };
  if (start.read_handoff) {
    ReadHandoffFileContents(handoffPath, addRow);
  }
  for (const std::string& file : start.files) {
    addRow(file);
  }
  // Knocks from later starts may now add to the list.
  receiver = window.get();

  splash->close();
  splash.reset();

  // Without a window manager "maximised" means nothing, so the window starts at the work area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->setGeometry(screen->availableGeometry());
  }
  window->showMaximized();
  const int code = QApplication::exec();
  receiver = nullptr;
  front = nullptr;
  window.reset();
  return code;
}

}  // namespace ornalume
