// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/settings_store.h"
#include "fake_pipeline.h"
#include "ui/frame_tree_widget.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"

namespace ornalume::test {

// Builds a catalogue entry whose definition file is the name plus ".INI"; for example, Skin("C",
// true) gives DefFile "C.INI", DispName "C" and Love true.
inline FrameSkin Skin(const std::string& name, bool love = false) {
  FrameSkin skin;
  skin.DefFile = name + ".INI";
  skin.DispName = name;
  skin.Love = love;
  return skin;
}

// Answers the next message box and hands back its caption and text.
struct MessageBoxCatcher {
  QString caption;
  QString text;
  QTimer timer;
  // The timer polls every 10 ms from whatever event loop runs while the box is up, so the catcher
  // must exist before the call that raises the box; it stops after the first box it accepts.
  MessageBoxCatcher() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      // Only a QMessageBox is caught; any other modal widget is skipped and polling goes on.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
        timer.stop();
      }
    });
    timer.start();
  }
};

// A shown main window over pretend photos, three frames (B, a and the favourite C) and two logos.
class WindowTest : public ::testing::Test {
 protected:
  // Open may be called again: the old window is destroyed before the catalogue it was built over
  // is replaced.
  void Open(std::vector<FrameSkin> catalogue = {Skin("B"), Skin("a"), Skin("C", true)}) {
    auto pipeline = std::make_unique<FakePipeline>();
    // The window takes ownership of the pipeline, so pipe stays usable only while that window
    // lives.
    pipe = pipeline.get();
    for (const char* p : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}) {
      pipe->photos[p] = {800, 600};
    }
    QDir(exe_dir.path()).mkdir("Skin");
    window.reset();
    frames = FrameCatalogue(std::move(catalogue));
    window = std::make_unique<TFrmOrnalume_Main>(*settings, frames, std::move(pipeline), ExeFolder(),
                                                 std::vector<std::string>{"Alpha", "Beta"});
    window->FillFrameTree();
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
  }

  template <typename T>
  T* Find(const char* name) const {
    // A missing widget fails the test without stopping it, and null is still returned to the
    // caller.
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QString Pane(const char* name) const { return Find<QLabel>(name)->text(); }
  PhotoListWidget* List() const { return Find<PhotoListWidget>("ListView_FileList"); }
  FrameTreeWidget* Tree() const { return Find<FrameTreeWidget>("TreeView_FrameEffect"); }
  PreviewView* Preview() const { return Find<PreviewView>("Image_Preview"); }
  // The match must be exact but may sit at any depth; the first match wins, and no match gives
  // null.
  QTreeWidgetItem* Node(const QString& text) const {
    const auto found = Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  void ChooseNode(const QString& text) const { Tree()->setCurrentItem(Node(text)); }
  PhotoEntry& Entry(int row) { return window->Photos().Row(row).Entry; }
  void AddThree() { window->AppendFiles({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}); }

  std::string ExeFolder() const { return exe_dir.path().toStdString() + "/"; }
  std::string SkinFolder() const { return ExeFolder() + "Skin/"; }

  QTemporaryDir exe_dir;
  // Declared before settings, so the folder exists when the settings file path is taken from it.
  QTemporaryDir settings_dir;
  std::unique_ptr<TZTRegistryControl> settings =
      std::make_unique<TZTRegistryControl>(settings_dir.filePath("Ornalume.reg").toStdString());
  FrameCatalogue frames;
  // Declared after frames, so the window is destroyed before the catalogue it uses.
  std::unique_ptr<TFrmOrnalume_Main> window;
  FakePipeline* pipe = nullptr;
};

}  // namespace ornalume::test
