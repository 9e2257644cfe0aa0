// SPDX-License-Identifier: MIT
// Draws the main window and the about box into PNG files for a person to look at:
//   ornalume_ui_snapshot <folder>
// The photos are pretend ones that the demo engine below paints, framed by a plain wooden border.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <memory>
#include <tuple>

#include "app/preset_file.h"
#include "app/settings_store.h"
#include "fake_pipeline.h"
#include "ui/about_box.h"
#include "ui/export_options_dialog.h"
#include "ui/interface_language.h"
#include "ui/main_window.h"
#include "ui/photo_open_dialog.h"
#include "ui/rename_dialog.h"
#include "ui/ui_style.h"

namespace {

using namespace ornalume;

// The fake engine, with pictures worth looking at: a landscape photo, a wooden frame and a logo.
class DemoPipeline : public test::FakePipeline {
 public:
  int RenderPhoto(FrameRef frame, int32_t logo, int32_t pos, bool onPhoto) override {
    test::FakePipeline::RenderPhoto(frame, logo, pos, onPhoto);
    RasterImage& c = canvas();
    const int border = frame > 0 ? extra / 2 : 0;
    for (int y = 0; y < c.Height(); ++y) {
      for (int x = 0; x < c.Width(); ++x) {
        const int px = x - border;
        const int py = y - border;
        const int w = c.Width() - 2 * border;
        const int h = c.Height() - 2 * border;
        Bgr colour;
        if (px < 0 || py < 0 || px >= w || py >= h) {
          const int grain = static_cast<int>(20 * std::sin((x + 3 * y) * 0.15));
          colour = Bgr{static_cast<uint8_t>(40 + grain / 2), static_cast<uint8_t>(80 + grain),
                       static_cast<uint8_t>(140 + grain)};
        } else if (py < h * 0.6 - 40 * std::sin(px * 0.01)) {
          colour = Bgr{230, static_cast<uint8_t>(150 + 80 * py / h), static_cast<uint8_t>(60 + 120 * py / h)};
        } else {
          colour = Bgr{50, static_cast<uint8_t>(110 + 40 * px / w), 40};
        }
        c.SetPixel(x, y, colour);
      }
    }
    if (logo > 0) {
      c.Fill({c.Width() - 110 - border, c.Height() - 50 - border, c.Width() - 10 - border,
              c.Height() - 10 - border},
             Bgr{255, 255, 255});
    }
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // In the user's language, as the program starts: LANG=en_US.UTF-8 shows the English windows.
  const InterfaceLanguage language = PickInterfaceLanguage(LocaleEnvironmentFromProcess());
  ApplyApplicationLook(app, language);
  InstallInterfaceTranslations(app, language, TranslationFolders());
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

  TFrmAbout splash;
  splash.ShowAsSplash();
  splash.grab().save(out.filePath("splash.png"));
  splash.close();

  QTemporaryDir settingsDir;
  TZTRegistryControl settings(settingsDir.filePath("Ornalume.reg").toStdString());
  auto pipeline = std::make_unique<DemoPipeline>();
  for (const char* p :
       {"/home/user/photos/2026-05 海边/IMG_0412.jpg", "/home/user/photos/2026-05 海边/IMG_0413.jpg",
        "/home/user/photos/山顶/DSC_1880.jpg"}) {
    pipeline->photos[p] = {1600, 1066};
  }
  pipeline->extra = 80;
  std::vector<FrameSkin> frames;
  for (const auto& [name, love] : std::vector<std::pair<const char*, bool>>{
           {"胡桃木", false}, {"Oak", true}, {"brass", false}, {"Silver line", false}, {"古典金边", true}}) {
    FrameSkin skin;
    skin.DispName = name;
    skin.Love = love;
    frames.push_back(skin);
  }
  FrameCatalogue catalogue(std::move(frames));
  TFrmOrnalume_Main window(settings, catalogue, std::move(pipeline), "/opt/ornalume/",
                           {"Velt", "白色签名", "Sun"});
  window.FillFrameTree();
  window.Photos();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.setGeometry(screen->availableGeometry());
  }
  window.show();
  window.AppendFiles({"/home/user/photos/2026-05 海边/IMG_0412.jpg",
                      "/home/user/photos/2026-05 海边/IMG_0413.jpg", "/home/user/photos/山顶/DSC_1880.jpg",
                      "/home/user/photos/broken.jpg"});
  window.Photos().Row(3).ResultText = "载入图片失败";
  QApplication::processEvents();
  window.grab().save(out.filePath("main_window.png"));

  window.SelectRow(3);
  QApplication::processEvents();
  window.grab().save(out.filePath("main_window_failed.png"));

  // Presets in a library of their own: the chooser shows the one taken, and the 任务 menu is open.
  {
    const std::string library = settingsDir.filePath("library").toStdString() + "/";
    Preset wedding;
    wedding.values.push_back({"LogoScale", 10});
    for (const char* name : {"婚礼 (相框)", "网页 1080", "Print A4"}) {
      SavePreset(library, name, wedding);
    }
    TFrmOrnalume_Main presets(settings, catalogue, std::make_unique<DemoPipeline>(), library,
                              {"Velt", "白色签名", "Sun"});
    presets.FillFrameTree();
    presets.setGeometry(window.geometry());
    presets.show();
    presets.ApplyPresetNamed("网页 1080");
    presets.FillPresetChooser("网页 1080");
    QApplication::processEvents();
    presets.grab().save(out.filePath("main_window_presets.png"));
    if (auto* job = presets.findChild<QPushButton*>(QStringLiteral("Button_Job"))) {
      job->menu()->popup(job->mapToGlobal(QPoint(0, job->height())));
      QApplication::processEvents();
      job->menu()->grab().save(out.filePath("job_menu.png"));
      job->menu()->close();
    }
  }

  settings.WriteString("", "RecentName01", "我的胡桃木");
  settings.WriteString("", "RecentName02", "Oak wide");
  TFrmOrnalume_Rename rename(settings, &window);
  rename.NewName()->setEditText(QStringLiteral("古典金边"));
  rename.show();
  QApplication::processEvents();
  rename.grab().save(out.filePath("rename.png"));
  rename.close();

  // The export options with each kind of type chosen: a lossy type under a size limit, a lossless
  // choice, PNG's level, AVIF's speed.
  for (const auto& [index, name, lossless] :
       {std::tuple{7, "export_options_webp.png", false},
        std::tuple{12, "export_options_jxl_lossless.png", true},
        std::tuple{4, "export_options_png.png", false}, std::tuple{8, "export_options_avif.png", false}}) {
    settings.WriteInteger("", "ExtIndex", index);
    settings.WriteBool("", "LimitSize", true);
    settings.WriteBool("", "JXLLossless", lossless);
    TFrmOrnalume_ProcOptions options(settings, nullptr, {}, {}, &window);
    options.show();
    QApplication::processEvents();
    options.grab().save(out.filePath(name));
  }

  // The splitter dragged down by 220 pixels, step by step as a hand does: the preview is fitted
  // to the smaller pane.
  window.SelectRow(0);
  QApplication::processEvents();
  if (auto* splitter = window.findChild<QSplitter*>(QStringLiteral("SplitterPanel_Main"))) {
    QWidget* bar = splitter->handle(1);
    const QPoint from = bar->mapToGlobal(bar->rect().center());
    auto send = [bar](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
      QMouseEvent event(type, bar->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int dy = 20; dy <= 220; dy += 20) {
      send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, from + QPoint(0, 220), Qt::NoButton);
  }
  QApplication::processEvents();
  window.grab().save(out.filePath("main_window_after_drag.png"));

  // The add dialog over a folder of photos of different sizes and names.
  QTemporaryDir photoDir;
  const std::pair<const char*, QSize> photos[] = {{"IMG_0412.jpg", {3000, 2000}},
                                                  {"2026-05 海边日落 全景拼接.jpg", {6000, 1500}},
                                                  {"DSC_1880.JPG", {640, 480}},
                                                  {"扫描件.png", {1200, 1600}},
                                                  {"scan_0001.bmp", {800, 600}}};
  for (const auto& [name, size] : photos) {
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(QColor(90, 140, 200));
    picture.save(QDir(photoDir.path()).filePath(QString::fromUtf8(name)));
  }
  QFile(QDir(photoDir.path()).filePath(QStringLiteral("readme.txt"))).open(QIODevice::WriteOnly);
  {
    const std::unique_ptr<QFileDialog> add = MakePhotoOpenDialog(&window, photoDir.path());
    add->show();
    for (int i = 0; i < 20; ++i) {  // the folder is read in the background
      QApplication::processEvents();
      QThread::msleep(20);
    }
    add->grab().save(out.filePath("add_dialog.png"));
  }

  // The message box of the remove button with no photo selected, as the window shows it; it
  // stays up a moment so that its caption can be read off the display.
  window.findChild<QTreeWidget*>(QStringLiteral("ListView_FileList"))->clearSelection();
  QTimer::singleShot(1500, [&out] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      box->grab().save(out.filePath("message_box.png"));
      box->close();
    }
  });
  window.Button_RemoveFileClick();

  TFrmAbout about(&window);
  about.ShowLibraryFolder(QStringLiteral("/home/someone/.local/share/VeltOrnalume/"));
  about.show();
  QApplication::processEvents();
  about.grab().save(out.filePath("about.png"));
  return 0;
}
