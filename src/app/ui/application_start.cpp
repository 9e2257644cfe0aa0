// SPDX-License-Identifier: MIT
#include "app/ui/application_start.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "app/handoff_file.h"
#include "app/settings_store.h"
#include "app/ui/about_box.h"
#include "app/ui/engine_preview.h"
#include "app/ui/instance_check.h"
#include "app/ui/main_window.h"
#include "app/ui/ui_style.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

namespace ornalume {

namespace {

void BringToFront(QWidget* window) {
  if (window->isMinimized()) {
    window->showNormal();
  }
  window->raise();
  window->activateWindow();
}

}  // namespace

int RunOrnalume(int argc, char** argv, const WindowAttachFn& attach) {
  QApplication app(argc, argv);
  ApplyApplicationLook(app);

  // Settings and the global folders come first; everything after may rely on them.
  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  const std::string exeFolder = ExecutableFolder();
  const std::string tempFolder = TempFolder();

  const QString title = QString::fromUtf8(kApplicationTitle);
  QApplication::setApplicationName(QStringLiteral("VeltOrnalume"));
  QApplication::setApplicationDisplayName(title);

  // The guard runs before the window is built; a second copy stops here without a window.
  SingleInstanceGuard guard(title);
  QWidget* front = nullptr;
  const bool first = CheckSingleInstance(
      guard, title,
      [&front] {
        if (front != nullptr) {
          BringToFront(front);
        }
      },
      [](const QString& caption, const QString& text) { QMessageBox::warning(nullptr, caption, text); });
  if (!first) {
    return 0;
  }

  const Collation collation;
  std::vector<LogoEntry> logos = ListLogos(LogoFolderOf(exeFolder), collation);
  std::vector<std::string> logoNames;
  for (const LogoEntry& logo : logos) {
    if (!logo.file.empty()) {
      logoNames.push_back(logo.name);
    }
  }
  // The one frame catalogue: the tree, the preview and the batch run all read this one.
  FrameCatalogue catalogue;
  auto preview = std::make_unique<EnginePreview>(exeFolder, std::move(logos), catalogue);
  EnginePreview& engine = *preview;
  auto window =
      std::make_unique<TFrmOrnalume_Main>(store, catalogue, std::move(preview), exeFolder, logoNames);
  front = window.get();
  if (attach) {
    attach(*window, engine, store, exeFolder);
  }

  // The about box stands as the splash, painted before the slow steps begin.
  auto splash = std::make_unique<TFrmAbout>();
  splash->ShowAsSplash();

  // The catalogue's outcome is not examined: an empty or missing Skin folder gives an empty tree.
  LoadFrameCatalogue(catalogue, SkinFolderOf(exeFolder), collation);
  window->FillFrameTree();

  const std::vector<std::string> args(argv + 1, argv + argc);
  ReadHandoffFile(args, tempFolder + std::string(kHandoffFileName),
                  [&window](const std::string& path) { window->AddPhotoRow(path); });

  splash->close();
  splash.reset();

  // Without a window manager "maximised" means nothing, so the window starts at the work area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->setGeometry(screen->availableGeometry());
  }
  window->showMaximized();
  const int code = QApplication::exec();
  window.reset();
  return code;
}

}  // namespace ornalume
