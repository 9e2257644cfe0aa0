// SPDX-License-Identifier: MIT
#include "ui/about_box.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "platform/version.h"
#include "ui/about_picture.h"
#include "ui/ui_style.h"

namespace ornalume {

namespace {

constexpr int kBorder = 4;  // raised outer plus lowered inner edge, two pixels each
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, QFont font) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setFont(font);
  return label;
}

}  // namespace

// The default opener passes the address to the desktop's URL handler; SetUrlOpener can swap it,
// and Follow uses only its true or false result. The label starts in the unvisited colour.
HyperlinkLabel::HyperlinkLabel(const QUrl& url, QWidget* parent)
    : QLabel(url.toString(), parent),
      url_(url),
      opener_([](const QUrl& u) { return QDesktopServices::openUrl(u); }) {
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  ApplyColour();
}

void HyperlinkLabel::ApplyColour() {
  // Blue or visited purple while it works; a link that could not be opened is greyed as any
  // disabled text is, not left looking visited.
  QPalette p = palette();
  const QColor colour = visited_ ? QColor(128, 0, 128) : QColor(0, 0, 255);
  p.setColor(QPalette::Active, QPalette::WindowText, colour);
  p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
  p.setColor(QPalette::Disabled, QPalette::WindowText,
             QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
  // The whole palette is set again on each call, so calling this after visited_ changes switches
  // the Active and Inactive text colour at once.
  setPalette(p);
}

// The link is marked visited before the open is tried, so even a failed open leaves visited_ true;
// the failure then disables the label, and the disabled colour group hides the purple. The URL
// button reaches this same path.
void HyperlinkLabel::Follow() {
  visited_ = true;
  ApplyColour();
  if (!opener_(url_)) {
    setEnabled(false);
  }
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the label counts, so a press dragged off the label before
  // release opens nothing; the event position and rect() are both in the label's own coordinates.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Follow();
  }
}

// With no window frame, paintEvent draws the bevel itself, and the fixed size keeps every child's
// absolute geometry valid.
TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("TFrmAbout"));
  setFixedSize(kClientWidth, kClientHeight);
  setAutoFillBackground(true);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image_About"));
  picture->setPixmap(QPixmap::fromImage(DrawAboutPicture()));
  // Worked example: x = 4 + (190 - 180) / 2 = 9 and y = (266 - 240) / 2 = 13, which centres the
  // picture in the left part.
  picture->setGeometry(kBorder + (kLeftPartWidth - kAboutPictureWidth) / 2,
                       (kClientHeight - kAboutPictureHeight) / 2, kAboutPictureWidth, kAboutPictureHeight);

  right_ = new QWidget(this);
  right_->setObjectName(QStringLiteral("Panel_Right"));
  right_->setFocusPolicy(Qt::StrongFocus);
  // 420 - 190 - 8 = 222 pixels wide and 266 - 8 = 258 high, starting at x 194, so the right part
  // ends at 416 and stays clear of the four-pixel border.
  const int rightWidth = kClientWidth - kLeftPartWidth - 2 * kBorder;
  right_->setGeometry(kBorder + kLeftPartWidth, kBorder, rightWidth, kClientHeight - 2 * kBorder);

  QFont nameFont = CjkFont(22);
  nameFont.setBold(true);
  AddLabel(right_, "Label_Product", QStringLiteral("Velt Ornalume"), QRect(10, 30, rightWidth - 20, 32),
           nameFont);
  QFont versionFont = CjkFont(15);
  versionFont.setBold(true);
  AddLabel(right_, "Label_Version", QStringLiteral("ver " ORNALUME_VERSION),
           QRect(12, 64, rightWidth - 24, 22), versionFont);
  QLabel* tips = AddLabel(right_, "Label_Tips", QString(), QRect(12, 94, rightWidth - 24, 48), CjkFont(13));
  tips->setWordWrap(true);
  tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette tipsPalette = tips->palette();
  tipsPalette.setColor(QPalette::WindowText, QColor(128, 0, 0));
  tips->setPalette(tipsPalette);

  // Where the frames and logos live, so a user knows where to put frames of their own.
  library_ = AddLabel(right_, "Label_Library", QString(), QRect(12, 144, rightWidth - 24, 34), CjkFont(11));
  library_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  library_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  link_ = new HyperlinkLabel(QUrl(QString::fromLatin1(kHomePageAddress)), right_);
  link_->setObjectName(QStringLiteral("Label_HomePage"));
  link_->setGeometry(12, 180, rightWidth - 24, 20);

  // The two buttons sit centred side by side at the bottom of the right part.
  const int okLeft = (rightWidth - 2 * kButtonWidth - kButtonGap) / 2;
  // Worked example: okLeft = (222 - 160 - 10) / 2 = 26 and buttonTop = 258 - 28 - 14 = 216, so OK
  // spans 26 to 106 and the URL button 116 to 196.
  const int buttonTop = right_->height() - kButtonHeight - 14;
  button_ok_ = new QPushButton(tr("确　定"), right_);
  button_ok_->setObjectName(QStringLiteral("Button_OK"));
  button_url_ = new QPushButton(tr("访问主页"), right_);
  button_url_->setObjectName(QStringLiteral("Button_URL"));
  for (QPushButton* b : {button_ok_, button_url_}) {
    MakeFlatButton(b);
    b->setFont(CjkFont(13));
  }
  button_ok_->setGeometry(okLeft, buttonTop, kButtonWidth, kButtonHeight);
  button_url_->setGeometry(okLeft + kButtonWidth + kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
  connect(button_ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(button_url_, &QPushButton::clicked, this, [this] { Button_URLClick(); });

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the primary screen's work area; with no screen the box stays where Qt places it.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TFrmAbout::ShowLibraryFolder(const QString& folder) {
  library_folder_ = folder;
  // Elided to the label's width at the time of the call, keeping both ends of a long path; the
  // tooltip and library_folder_ keep the whole path.
  const QString shown = library_->fontMetrics().elidedText(folder, Qt::ElideMiddle, library_->width());
  library_->setText(tr("边框库：\n") + shown);
  library_->setToolTip(folder);
}

void TFrmAbout::Button_URLClick() {
  link_->Follow();
}

void TFrmAbout::ShowAsSplash() {
  button_ok_->hide();
  button_url_->hide();
  // show rather than exec, so control returns to the caller, and repaint paints now instead of
  // queueing an update.
  show();
  raise();
  repaint();
  // Let the window system map and draw the box before the slow start-up steps block the loop.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  // Painted after the base class has filled the background, so the bevel lies over it; the
  // children keep inside kBorder and leave it visible.
  qDrawShadePanel(&p, rect(), palette(), false, 2);
  qDrawShadePanel(&p, rect().adjusted(2, 2, -2, -2), palette(), true, 2);
}

void TFrmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to the right part each time the box is shown, so neither button starts out focused.
  right_->setFocus();
}

}  // namespace ornalume
