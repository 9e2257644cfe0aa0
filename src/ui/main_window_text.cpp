// SPDX-License-Identifier: MIT
// The 文字 group: a text watermark made from each photo's own data, drawn beside the logo on
// every photo of the batch, and the fixed texts for its fields. Every control writes the settings
// store the moment it changes, and the preview follows.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "app/photo_look_settings.h"
#include "library/logo_library.h"
#include "ui/choice_box.h"
#include "ui/engine_texts.h"
#include "ui/error_report.h"
#include "ui/field_texts_dialog.h"
#include "ui/main_window.h"
#include "ui/ui_style.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

// Draws a 28×12 swatch of the colour, built from the r, g and b fields by name, with a dark grey
// one-pixel border so that a pale colour still shows an edge on the flat button.
QIcon ColourSwatch(Bgr colour) {
  QPixmap swatch(28, 12);
  swatch.fill(QColor(colour.r, colour.g, colour.b));
  QPainter painter(&swatch);
  painter.setPen(Qt::darkGray);
  // With a one-pixel pen the rectangle covers one pixel more than its width and height, so the
  // 27×11 rectangle ends on the swatch's last column and row.
  painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
  return QIcon(swatch);
}

}  // namespace

// Creates every control of the text group, so ConnectTextHandlers and FillTextControls, which use
// these members, can only run after it.
QGroupBox* TFrmOrnalume_Main::BuildTextGroup(QWidget* parent) {
  auto* group = new QGroupBox(tr("文字"), parent);
  group->setObjectName(QStringLiteral("GroupBox_Text"));
  // Only the group caption is bold; the labels and controls each set CjkFont(13) themselves,
  // because otherwise they would take on this bold font from the group.
  QFont captionFont = CjkFont(13);
  captionFont.setBold(true);
  group->setFont(captionFont);
  MakeCaptionedGroup(group);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(4, 6, 4, 2);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(2);
  const auto label = [group](const QString& text) {
    auto* l = new QLabel(text, group);
    l->setFont(CjkFont(13));
    return l;
  };

  text_template_ = new QLineEdit(group);
  text_template_->setObjectName(QStringLiteral("Edit_TextTemplate"));
  text_template_->setAccessibleName(tr("文字模板"));
  text_template_->setFont(CjkFont(13));
  text_template_->setPlaceholderText(tr("如 {Model} {FNumber} {ExposureTime}"));
  text_template_->setToolTip(
      tr("照片上显示的文字，大括号里的字段取自照片的拍摄信息：\n"
         "{Make} {Model} {Lens} {FocalLength} {FocalLength35} {FNumber} {ExposureTime} {ISO}\n"
         "{ExposureBias} {Date} {DateTimeOriginal:%Y年%-m月%-d日} {Artist} {Copyright}\n"
         "{Description} {GPS} {FileName} {Width} {Height}\n"
         "空着的字段连同它前面的分隔符（空格、·、|）一起略去；[ISO {ISO}] 这样的方括号成一组。\n"
         "清空模板即不显示文字。"));
  SetControlEnabledColoured(text_template_, true);

  text_pos_ = new ChoiceBox(group);
  text_pos_->setObjectName(QStringLiteral("ComboBox_TextPos"));
  NameForAccessibility(text_pos_, tr("文字位置"));
  text_pos_->setFont(CjkFont(13));
  for (const char* caption : kLogoPositionCaptions)
    text_pos_->addItem(ShownText(caption));
  // Tiling is added after the logo's position captions, so its index equals the number of those
  // captions, and TextMarkShown stores that index as it stands.
  text_pos_->addItem(tr("平铺"));
  text_pos_->setToolTip(tr("与Logo相同的八个位置，或斜向平铺满整幅照片"));

  text_colour_ = new QPushButton(group);
  text_colour_->setObjectName(QStringLiteral("Button_TextColour"));
  text_colour_->setAccessibleName(tr("文字颜色"));
  text_colour_->setToolTip(tr("文字颜色"));
  MakeFlatButton(text_colour_);

  text_size_ = new QDoubleSpinBox(group);
  text_size_->setObjectName(QStringLiteral("SpinBox_TextSize"));
  text_size_->setAccessibleName(tr("文字大小"));
  text_size_->setFont(CjkFont(13));
  // The spin box shows one decimal and steps by 0.5 between kMinTextSize and kMaxTextSize;
  // TextMarkShown rounds the stored value to the same one decimal.
  text_size_->setRange(kMinTextSize, kMaxTextSize);
  text_size_->setDecimals(1);
  text_size_->setSingleStep(0.5);
  text_size_->setSuffix(QStringLiteral(" %"));
  text_size_->setToolTip(tr("字高占照片短边的比例，大小不一的照片上看起来一样大"));

  text_opacity_ = new QSpinBox(group);
  text_opacity_->setObjectName(QStringLiteral("SpinBox_TextOpacity"));
  text_opacity_->setAccessibleName(tr("文字不透明度"));
  text_opacity_->setFont(CjkFont(13));
  // Opacity is a whole percentage from 0 to 100 in steps of 5, and TextMarkShown passes it on
  // unchanged.
  text_opacity_->setRange(0, 100);
  text_opacity_->setSingleStep(5);
  text_opacity_->setSuffix(QStringLiteral(" %"));
  text_opacity_->setToolTip(tr("不透明度：100 % 完全遮住照片，越小越透明"));

  text_bold_ = new QCheckBox(tr("粗体"), group);
  text_bold_->setObjectName(QStringLiteral("CheckBox_TextBold"));
  text_bold_->setAccessibleName(tr("文字粗体"));
  text_shadow_ = new QCheckBox(tr("阴影"), group);
  text_shadow_->setObjectName(QStringLiteral("CheckBox_TextShadow"));
  text_shadow_->setAccessibleName(tr("文字阴影"));
  text_shadow_->setToolTip(tr("文字下方加一层柔和的阴影，亮处也看得清"));
  text_fields_ = new QPushButton(tr("固定字段…"), group);
  text_fields_->setObjectName(QStringLiteral("Button_TextFields"));
  text_fields_->setAccessibleName(tr("固定字段"));
  text_fields_->setToolTip(tr("为本批照片的字段指定固定文字，如手动镜头、胶卷型号"));
  MakeFlatButton(text_fields_);
  for (QWidget* w : std::initializer_list<QWidget*>{text_bold_, text_shadow_, text_fields_})
    w->setFont(CjkFont(13));

  // The template spans all three columns of row 0 and the fields button all of row 4; rows 1 to 3
  // hold a label, a value control and a side control, and only the middle column stretches.
  grid->addWidget(text_template_, 0, 0, 1, 3);
  grid->addWidget(label(tr("位置:")), 1, 0);
  grid->addWidget(text_pos_, 1, 1);
  grid->addWidget(text_colour_, 1, 2);
  grid->addWidget(label(tr("大小:")), 2, 0);
  grid->addWidget(text_size_, 2, 1);
  grid->addWidget(text_bold_, 2, 2);
  grid->addWidget(label(tr("不透明:")), 3, 0);
  grid->addWidget(text_opacity_, 3, 1);
  grid->addWidget(text_shadow_, 3, 2);
  grid->addWidget(text_fields_, 4, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  return group;
}

void TFrmOrnalume_Main::ConnectTextHandlers() {
  // The template listens to textEdited, which only fires when the user types, so FillTextControls'
  // setText does not write the template back. The spin boxes and check boxes also signal on
  // programmatic changes; TextControlsChange holds those back while controls_ready_ is false.
  const auto changed = [this] { RunReportingErrors(this, [this] { TextControlsChange(); }); };
  connect(text_template_, &QLineEdit::textEdited, this, changed);
  connect(qobject_cast<ChoiceBox*>(text_pos_), &ChoiceBox::Picked, this, changed);
  connect(text_size_, &QDoubleSpinBox::valueChanged, this, changed);
  connect(text_opacity_, &QSpinBox::valueChanged, this, changed);
  connect(text_bold_, &QCheckBox::toggled, this, changed);
  connect(text_shadow_, &QCheckBox::toggled, this, changed);
  connect(text_colour_, &QPushButton::clicked, this,
          [this] { RunReportingErrors(this, [this] { Button_TextColourClick(); }); });
  connect(text_fields_, &QPushButton::clicked, this,
          [this] { RunReportingErrors(this, [this] { Button_TextFieldsClick(); }); });
}

// Fills the controls from the settings store. The setValue and setChecked calls below can reach
// TextControlsChange, which stores nothing while controls_ready_ is false.
void TFrmOrnalume_Main::FillTextControls() {
  const TextMark mark = ReadTextMark(settings_);
  field_overrides_ = ReadFieldOverrides(settings_);
  text_template_->setText(QString::fromStdString(mark.Template));
  // Puts the cursor at the start, so a template longer than the field shows its beginning rather
  // than its end.
  text_template_->setCursorPosition(0);
  text_pos_->setCurrentIndex(mark.Position);
  text_size_->setValue(mark.SizePercent);
  text_opacity_->setValue(mark.Opacity);
  text_bold_->setChecked(mark.Bold);
  text_shadow_->setChecked(mark.Shadow);
  text_colour_value_ = mark.Colour;
  text_colour_->setIcon(ColourSwatch(text_colour_value_));
  // The caption counts the overrides; with three set it reads "固定字段 (3)…".
  text_fields_->setText(field_overrides_.empty() ? tr("固定字段…")
                                                 : tr("固定字段 (%1)…").arg(field_overrides_.size()));
}

TextMark TFrmOrnalume_Main::TextMarkShown() const {
  TextMark mark;
  mark.Template = text_template_->text().toStdString();
  // A currentIndex of -1, meaning nothing chosen, is stored as position 0.
  mark.Position = std::max(0, text_pos_->currentIndex());
  // Rounds to one decimal, so a spin value of 2.46 becomes round(24.6) = 25 and then 2.5, and
  // floating-point noise never reaches the store.
  mark.SizePercent = std::round(text_size_->value() * 10) / 10;
  mark.Opacity = text_opacity_->value();
  mark.Bold = text_bold_->isChecked();
  mark.Shadow = text_shadow_->isChecked();
  mark.Colour = text_colour_value_;
  return mark;
}

void TFrmOrnalume_Main::TextControlsChange() {
  // While SelectPhoto is setting the controls from a row, controls_ready_ is false, and changes
  // are neither stored nor rendered.
  if (!controls_ready_) {
    return;
  }
  // The mark is written to the store before the preview is redrawn.
  WriteTextMark(settings_, TextMarkShown());
  ShowLookChange();
}

void TFrmOrnalume_Main::Button_TextColourClick() {
  const QColor picked = QColorDialog::getColor(
      QColor(text_colour_value_.r, text_colour_value_.g, text_colour_value_.b), this, tr("文字颜色"));
  // getColor returns an invalid colour when the dialog is cancelled, so the old colour and swatch
  // stay.
  if (!picked.isValid()) {
    return;
  }
  text_colour_value_ = {static_cast<uint8_t>(picked.blue()), static_cast<uint8_t>(picked.green()),
                        static_cast<uint8_t>(picked.red())};
  text_colour_->setIcon(ColourSwatch(text_colour_value_));
  // The colour is not a control with a value signal, so the change is stored here together with
  // the other controls' current values.
  TextControlsChange();
}

void TFrmOrnalume_Main::Button_TextFieldsClick() {
  // The dialog starts from the current overrides; if it is cancelled, the member, the store and
  // the caption all stay as they were.
  FieldTextsDialog dialog(field_overrides_, this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  SetFieldOverrides(dialog.Overrides());
}

// Keeps the member, the stored "FieldOverrides" lines and the button caption in step, then
// redraws.
void TFrmOrnalume_Main::SetFieldOverrides(const FieldOverrides& overrides) {
  field_overrides_ = overrides;
  settings_.WriteString("", "FieldOverrides", FieldOverrideLines(field_overrides_));
  text_fields_->setText(field_overrides_.empty() ? tr("固定字段…")
                                                 : tr("固定字段 (%1)…").arg(field_overrides_.size()));
  ShowLookChange();
}

void TFrmOrnalume_Main::ShowLookChange() {
  // The look goes to the pipeline even when no photo is shown, so that the next photo loaded is
  // drawn with it.
  if (pipeline_) {
    pipeline_->SetLook(Look());
  }
  // RenderPreview already returns when no photo is loaded; this check also skips the wait cursor
  // and the zoom fit when no row is selected.
  if (SelectedRow() < 0 || !photo_loaded_) {
    return;
  }
  const WaitCursor wait;
  RenderWithCurrentControls();
  FitPreviewZoom();
}

}  // namespace ornalume
