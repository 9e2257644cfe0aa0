// SPDX-License-Identifier: MIT
#include "ui/field_texts_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "ui/ui_style.h"

namespace ornalume {

namespace {

// Each entry pairs a template field name with its caption; QT_TRANSLATE_NOOP only marks the
// caption for translation under the "ornalume::FieldTextsDialog" context, and the translation is
// looked up later by tr() in FieldCaption. The rows' order comes from CaptionFieldNames(), not
// from this table.
constexpr std::array<std::pair<std::string_view, const char*>, 17> kCaptions = {{
    {"Make", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "相机品牌")},
    {"Model", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "相机型号")},
    {"Lens", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "镜头")},
    {"FocalLength", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "焦距")},
    {"FocalLength35", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "等效焦距")},
    {"FNumber", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "光圈")},
    {"ExposureTime", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "快门")},
    {"ISO", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "感光度")},
    {"ExposureBias", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "曝光补偿")},
    {"DateTimeOriginal", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "拍摄时间")},
    {"Artist", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "作者")},
    {"Copyright", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "版权")},
    {"Description", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "说明")},
    {"GPS", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "位置")},
    {"FileName", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "文件名")},
    {"Width", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "宽度")},
    {"Height", QT_TRANSLATE_NOOP("ornalume::FieldTextsDialog", "高度")},
}};

}  // namespace

// Scans all 17 entries in turn and translates the first caption whose name matches exactly, so
// "Lens" gives tr("镜头"); the match is case-sensitive.
QString FieldTextsDialog::FieldCaption(std::string_view field) {
  for (const auto& [name, caption] : kCaptions) {
    if (name == field)
      return tr(caption);
  }
  // No entry matched: the field name itself is shown, so "Foo" gives "Foo". The explicit size is
  // needed because a string_view need not end in a null.
  return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// With CustomizeWindowHint set, the title bar shows only the hints listed here: title, system menu
// and close button.
FieldTextsDialog::FieldTextsDialog(const FieldOverrides& overrides, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FieldTextsDialog"));
  setWindowTitle(tr("固定字段"));
  setFont(CjkFont(13));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(
      tr("勾选的字段在本批所有照片上都显示右边的文字，\n代替照片自身记录的内容（如手动镜头、胶卷型号）。"),
      this);
  layout->addWidget(hint);

  // One row per caption field and two columns: the caption in column 0 and the fixed text in
  // column 1.
  const auto fields = CaptionFieldNames();
  table_ = new QTableWidget(static_cast<int>(fields.size()), 2, this);
  table_->setObjectName(QStringLiteral("Table_FieldTexts"));
  table_->setAccessibleName(tr("固定字段列表"));
  table_->setHorizontalHeaderLabels({tr("字段"), tr("固定文字")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  // A row starts ticked exactly when `overrides` holds its field, even if the stored text is
  // empty; otherwise it starts unticked with an empty text.
  for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
    const std::string_view field = fields[static_cast<size_t>(row)];
    const auto found = overrides.find(field);
    // Column 0 reads as caption plus raw name, for example "镜头 {Lens}".
    auto* name = new QTableWidgetItem(FieldCaption(field) + QStringLiteral(" {") +
                                      QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())) +
                                      QStringLiteral("}"));
    // Only enabled and checkable, so the caption cell can be ticked but neither edited nor
    // selected; column 1 keeps the default flags and stays editable.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    name->setCheckState(found != overrides.end() ? Qt::Checked : Qt::Unchecked);
    // The raw field name is kept under UserRole so that Overrides() gets the key back without
    // parsing the translated caption text.
    name->setData(Qt::UserRole, QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
    auto* value =
        new QTableWidgetItem(found != overrides.end() ? QString::fromStdString(found->second) : QString());
    table_->setItem(row, 0, name);
    table_->setItem(row, 1, value);
  }
  // Sized after all rows are filled, so the column fits the widest caption.
  table_->resizeColumnToContents(0);
  // Typing a text ticks its row: that is what the user means by it.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // This is connected only after the table is filled, so the initial setItem calls tick nothing.
    // Clearing a text does not untick its row, and the tick set here re-emits itemChanged for
    // column 0, which this test ignores.
    if (item->column() == 1 && !item->text().isEmpty())
      table_->item(item->row(), 0)->setCheckState(Qt::Checked);
  });
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
  // OK and Cancel only close the dialog; the caller reads Overrides() from the table afterwards.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(380, 520);
}

// Builds a new map from ticked rows only, so an unticked row drops out even if it still has text.
FieldOverrides FieldTextsDialog::Overrides() const {
  FieldOverrides overrides;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* name = table_->item(row, 0);
    if (name->checkState() != Qt::Checked)
      continue;
    // A line break would split the stored line; the field keeps one line.
    QString text = table_->item(row, 1)->text();
    // For example "Helios\n44-2 " becomes "Helios 44-2" after this replacement and the trim.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The key is the raw name from UserRole. A ticked row with an empty text stores an empty
    // string.
    overrides[name->data(Qt::UserRole).toString().toStdString()] = text.trimmed().toStdString();
  }
  return overrides;
}

}  // namespace ornalume
