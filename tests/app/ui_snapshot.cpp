// SPDX-License-Identifier: MIT
// Draws the main window and the about box into PNG files for a person to look at:
//   ornalume_ui_snapshot <folder>
// The photos are pretend ones that the demo engine below paints, framed by a plain wooden border.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "app/settings_store.h"
#include "app/ui/about_box.h"
#include "app/ui/main_window.h"
#include "app/ui/rename_dialog.h"
#include "app/ui/ui_style.h"
#include "fake_pipeline.h"

namespace {

using namespace ornalume;

// The fake engine, with pictures worth looking at: a landscape photo, a wooden frame and a logo.
class DemoPipeline : public test::FakePipeline {
 public:
  // The base fake runs first so it can do its own work, then the whole canvas is repainted, so the
  // picture depends only on the canvas size, the frame and the logo.
  int RenderPhoto(FrameRef frame, int32_t logo, int32_t pos, bool onPhoto) override {
    test::FakePipeline::RenderPhoto(frame, logo, pos, onPhoto);
    RasterImage& c = canvas();
    // Any positive frame leaves a border of half of extra on each side; with extra set to 80
    // below, that is 40 pixels.
    const int border = frame > 0 ? extra / 2 : 0;
    for (int y = 0; y < c.Height(); ++y) {
      for (int x = 0; x < c.Width(); ++x) {
        const int px = x - border;
        const int py = y - border;
        const int w = c.Width() - 2 * border;
        const int h = c.Height() - 2 * border;
        Bgr colour;
        if (px < 0 || py < 0 || px >= w || py >= h) {
          // The sine of x + 3y makes diagonal grain, truncated to about -20..20, which is added to
          // a brown base, with blue getting only half of it.
          const int grain = static_cast<int>(20 * std::sin((x + 3 * y) * 0.15));
          colour = Bgr{static_cast<uint8_t>(40 + grain / 2), static_cast<uint8_t>(80 + grain),
                       static_cast<uint8_t>(140 + grain)};
        } else if (py < h * 0.6 - 40 * std::sin(px * 0.01)) {
          colour = Bgr{230, static_cast<uint8_t>(150 + 80 * py / h), static_cast<uint8_t>(60 + 120 * py / h)};
        } else {
          // Ground below the horizon; its green grows from 110 at the left edge to nearly 150 at
          // the right.
          colour = Bgr{50, static_cast<uint8_t>(110 + 40 * px / w), 40};
        }
        c.SetPixel(x, y, colour);
      }
    }
    // A positive logo index draws a white 100 x 40 box set 10 pixels in from the bottom right
    // corner of the inner photo.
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
  ApplyApplicationLook(app);
  // The output folder is the first argument, or the current folder when none is given.
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

  TFrmAbout splash;
  splash.ShowAsSplash();
  splash.grab().save(out.filePath("splash.png"));
  splash.close();

  QTemporaryDir settingsDir;
  // Settings live in a temporary folder, so taking snapshots never changes stored settings.
  TZTRegistryControl settings(settingsDir.filePath("Ornalume.reg").toStdString());
  auto pipeline = std::make_unique<DemoPipeline>();
  for (const char* p :
       {"/home/user/photos/2026-05 海边/IMG_0412.jpg", "/home/user/photos/2026-05 海边/IMG_0413.jpg",
        "/home/user/photos/山顶/DSC_1880.jpg"}) {
    // Each listed path becomes a 1600 x 1066 photo known to the fake engine; the fourth path added
    // to the window later is not in this list.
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
  // Row 3 holds the unlisted path, and its result is set to the load-failure text so the failed
  // look appears in both main window shots.
  window.Photos().Row(3).ResultText = "载入图片失败";
  // Pending layout and paint events are processed before each grab, so the saved image shows the
  // finished window.
  QApplication::processEvents();
  window.grab().save(out.filePath("main_window.png"));

  window.SelectRow(3);
  QApplication::processEvents();
  window.grab().save(out.filePath("main_window_failed.png"));

  // Recent names are written before the rename dialog is built, so its list already holds entries
  // when it opens.
  settings.WriteString("", "RecentName01", "我的胡桃木");
  settings.WriteString("", "RecentName02", "Oak wide");
  TFrmOrnalume_Rename rename(settings, &window);
  rename.NewName()->setEditText(QStringLiteral("古典金边"));
  rename.show();
  QApplication::processEvents();
  rename.grab().save(out.filePath("rename.png"));
  rename.close();

  TFrmAbout about(&window);
  about.ShowLibraryFolder(QStringLiteral("/home/someone/.local/share/VeltOrnalume/"));
  about.show();
  QApplication::processEvents();
  about.grab().save(out.filePath("about.png"));
  return 0;
}
