// SPDX-License-Identifier: MIT
// Every control of every window and dialog says what it is to assistive technology: the name the
// accessibility bridge (AT-SPI on Linux) reads is not empty, not merely the caption of the group
// around it, and not shared with another control of the same window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <map>

#include "app/settings_store.h"
#include "fake_pipeline.h"
#include "support/temp_folder.h"
#include "ui/about_box.h"
#include "ui/export_options_dialog.h"
#include "ui/main_window.h"
#include "ui/overwrite_question.h"
#include "ui/progress_dialog.h"
#include "ui/rename_dialog.h"
#include "ui/run_summary_dialog.h"
#include "ui/select_path_dialog.h"

namespace ornalume {
namespace {

// The widgets a user reaches and works: buttons, choices, fields, sliders, lists and bars. The
// parts Qt builds inside a control (a combo box's field, a view's scroll bars) speak through it.
bool IsControl(const QWidget* w) {
  for (const QObject* p = w->parent(); p != nullptr; p = p->parent()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QAbstractItemView*>(p)) {
      return false;
    }
  }
  if (w->objectName().startsWith("qt_")) {
    return false;
  }
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QProgressBar*>(w);
}

// The name a screen reader speaks: the control's own, or for a drop-down (whose own name on Linux
// is its value) the label that points at it. A group box around a control also counts as its
// label to Qt, but saying only the group's caption is what this test is against.
QString AccessibleName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  if (face == nullptr) {
    return {};
  }
  QString name = face->text(QAccessible::Name).trimmed();
  if (const auto* box = qobject_cast<const QComboBox*>(w); box != nullptr && name == box->currentText()) {
    name.clear();
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
      if (qobject_cast<QGroupBox*>(label->object()) == nullptr) {
        name = label->text(QAccessible::Name).trimmed();
        break;
      }
    }
  }
  return name;
}

QString GroupCaption(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (const auto* group = qobject_cast<const QGroupBox*>(p)) {
      return group->title();
    }
  }
  return {};
}

// Every problem of one window, as "objectName: what is wrong".
std::vector<std::string> NameProblems(QWidget* window) {
  std::vector<std::string> problems;
  std::map<QString, QString> taken;  // name -> the control that has it
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!IsControl(w)) {
      continue;
    }
    const QString id =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QString name = AccessibleName(w);
    if (name.isEmpty()) {
      problems.push_back(id.toStdString() + ": no name");
      continue;
    }
    if (name == GroupCaption(w)) {
      problems.push_back(id.toStdString() + ": only its group's caption \"" + name.toStdString() + "\"");
    }
    const auto [it, fresh] = taken.emplace(name, id);
    if (!fresh) {
      problems.push_back(id.toStdString() + ": same name as " + it->second.toStdString() + " \"" +
                         name.toStdString() + "\"");
    }
  }
  return problems;
}

TEST(AccessibleNames, EveryControlOfEveryWindowSaysWhatItIs) {
  testing::TempFolder temp;
  TZTRegistryControl store(temp.Folder() + "settings.reg");
  FrameCatalogue frames;
  TFrmOrnalume_Main window(store, frames, std::make_unique<test::FakePipeline>(), temp.Folder(),
                           std::vector<std::string>{"Alpha"});
  window.FillFrameTree();
  TFrmSelectPathForm picker;
  TFrmOrnalume_ProcOptions options(store, &picker, {}, nullptr);
  ConfimOverwriteDlg question;
  ProcessHintDialog progress;
  TFrmOrnalume_Rename rename(store);
  TFrmAbout about;
  RunReport report;
  report.failures = {{0, "/p/a.jpg", "载入图片失败", "文件不存在"}};
  report.outputFolders = {"/p/"};
  RunSummaryDialog summary(report, [](const QString&) {});
  const std::vector<QWidget*> windows = {&window,   &picker, &options, &question,
                                         &progress, &rename, &about,   &summary};
  for (QWidget* w : windows) {
    w->show();
  }
  for (QWidget* w : windows) {
    const std::vector<std::string> problems = NameProblems(w);
    EXPECT_TRUE(problems.empty()) << w->objectName().toStdString() << ":\n"
                                  << [&] {
                                       std::string all;
                                       for (const std::string& p : problems) {
                                         all += "  " + p + "\n";
                                       }
                                       return all;
                                     }();
  }
}

}  // namespace
}  // namespace ornalume
