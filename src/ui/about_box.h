// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

class QPushButton;

namespace ornalume {

// The maker's home page that the about box links to.
inline constexpr const char* kHomePageAddress = "https://ornalume.example/";

// Blue underlined text with a hand cursor; a click takes the visited colour and opens the
// address, and a failure to open it disables the label.
class HyperlinkLabel : public QLabel {
  Q_OBJECT
 public:
  using UrlOpener = std::function<bool(const QUrl&)>;
  HyperlinkLabel(const QUrl& url, QWidget* parent);
  void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  void Follow();
  bool Visited() const { return visited_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ApplyColour();
  QUrl url_;
  UrlOpener opener_;
  bool visited_ = false;
};

// Borderless box with the product's picture, name and version, a link to the home page and the
// two buttons. With the buttons hidden it is the start-up splash.
class TFrmAbout : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 420;
  static constexpr int kClientHeight = 266;
  static constexpr int kLeftPartWidth = 190;

  explicit TFrmAbout(QWidget* parent = nullptr);

  // Names the folder the frame and logo library is read from.
  void ShowLibraryFolder(const QString& folder);
  QString LibraryFolder() const { return library_folder_; }

  // Hides both buttons, shows the box without waiting and paints it at once.
  void ShowAsSplash();

  QPushButton* OkButton() const { return button_ok_; }
  QPushButton* UrlButton() const { return button_url_; }
  HyperlinkLabel* Link() const { return link_; }
  QWidget* RightPart() const { return right_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Button_URLClick();

  QWidget* right_ = nullptr;
  HyperlinkLabel* link_ = nullptr;
  QLabel* library_ = nullptr;
  QString library_folder_;
  QPushButton* button_ok_ = nullptr;
  QPushButton* button_url_ = nullptr;
};

}  // namespace ornalume
