// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/settings_store.h"
#include "compose/codec/image_writer.h"
#include "export/engine_preview.h"
#include "export/run_setup.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#include "ui/frame_tree_widget.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"

namespace ornalume::test {

// A shown main window over the real preview engine, the sample library beside the tests and
// photos drawn into a temporary folder.
class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  // folder holds Skin/ and Logo/: the sample library beside the tests unless given.
  void Open(const std::string& folder = std::string()) {
    window.reset();
    const std::string libraryFolder = folder.empty() ? exe : folder;
    library = RunLibrary::Load(libraryFolder);
    ASSERT_FALSE(catalogue.Empty()) << "the sample library is missing beside the tests";
    auto preview = std::make_unique<EnginePreview>(library);
    engine = preview.get();
    window = std::make_unique<TFrmOrnalume_Main>(store, catalogue, std::move(preview), libraryFolder,
                                                 library.LogoNames());
    window->FillFrameTree();
    window->resize(1200, 900);
    window->show();
    QApplication::processEvents();
  }

  // A JPEG with a colour ramp, so that a rotation or a crop shows in the pixels.
  std::string WritePhoto(const std::string& name, int width, int height) {
    const std::string path = temp.Folder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    RasterImage picture;
    EXPECT_TRUE(picture.Resize(width, height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        picture.SetPixel(
            x, y, Bgr{static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height), 90});
      }
    }
    EXPECT_TRUE(WriteJpeg(path, picture, JpegWriteParams{}).ok());
    return path;
  }

  template <typename T>
  T* Find(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QString Pane(const char* name) const { return Find<QLabel>(name)->text(); }
  PhotoListWidget* List() const { return Find<PhotoListWidget>("ListView_FileList"); }
  FrameTreeWidget* Tree() const { return Find<FrameTreeWidget>("TreeView_FrameEffect"); }
  PreviewView* Preview() const { return Find<PreviewView>("Image_Preview"); }
  PhotoEntry& Entry(int row) { return window->Photos().Row(row).Entry; }

  // The reference of the frame defined in the named file.
  FrameRef RefOf(const std::string& defFile) const {
    for (size_t i = 0; i < catalogue.Count(); ++i) {
      if (catalogue.At(i).DefFile == defFile) {
        return static_cast<FrameRef>(i + 1);
      }
    }
    ADD_FAILURE() << defFile << " is not in the sample library";
    return kFrameNone;
  }
  // The tree node of a frame reference; the root for unassigned.
  QTreeWidgetItem* NodeOf(FrameRef ref) const {
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    if (ref == kFrameUnassigned) {
      return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
      if (FrameTreeWidget::NodeRef(root->child(i)) == ref) {
        return root->child(i);
      }
    }
    return nullptr;
  }
  void ChooseRef(FrameRef ref) const { Tree()->setCurrentItem(NodeOf(ref)); }

  testing::TempFolder temp;
  const std::string exe = ExecutableFolder();
  TZTRegistryControl store{temp.Folder() + "Ornalume.reg"};
  RunLibrary library;
  FrameCatalogue& catalogue = library.Catalogue;
  EnginePreview* engine = nullptr;
  std::unique_ptr<TFrmOrnalume_Main> window;
};

}  // namespace ornalume::test
