// SPDX-License-Identifier: MIT
// The 文字 group: what it shows of the store, what it writes back the moment a control changes,
// what it hands the engine, and the fixed field texts dialog.
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "app/photo_look_settings.h"
#include "ui/choice_box.h"
#include "ui/field_texts_dialog.h"
#include "window_fixture.h"

namespace ornalume::test {
namespace {

// Accessors for the group's controls, looked up by object name through the fixture's Find and
// Combo.
class TextWindowTest : public WindowTest {
 protected:
  QLineEdit* Template() const { return Find<QLineEdit>("Edit_TextTemplate"); }
  QComboBox* Position() const { return Combo("ComboBox_TextPos"); }
  QDoubleSpinBox* Size() const { return Find<QDoubleSpinBox>("SpinBox_TextSize"); }
  QSpinBox* Opacity() const { return Find<QSpinBox>("SpinBox_TextOpacity"); }
  QCheckBox* Bold() const { return Find<QCheckBox>("CheckBox_TextBold"); }
  QCheckBox* Shadow() const { return Find<QCheckBox>("CheckBox_TextShadow"); }
};

// Everything is written to the store before Open, so these checks show that the window reads the
// group when it opens. They also show that its first look handed to the engine carries the text
// mark and the field overrides.
TEST_F(TextWindowTest, ShowsTheStoredTextAndHandsItToTheEngine) {
  TextMark stored;
  stored.Template = "{Model} · {Lens}";
  stored.Position = kTextTiled;
  stored.SizePercent = 4.5;
  stored.Colour = {10, 20, 30};
  stored.Opacity = 35;
  stored.Bold = true;
  stored.Shadow = false;
  WriteTextMark(*settings, stored);
  // Overrides are stored as name=value text and come back as a map with one entry. The fields
  // button caption counts them as (1).
  settings->WriteString("", "FieldOverrides", "Lens=Helios 44-2");
  Open();
  EXPECT_EQ(Template()->text(), "{Model} · {Lens}");
  EXPECT_EQ(Position()->currentText(), "平铺");
  EXPECT_DOUBLE_EQ(Size()->value(), 4.5);
  EXPECT_EQ(Opacity()->value(), 35);
  EXPECT_TRUE(Bold()->isChecked());
  EXPECT_FALSE(Shadow()->isChecked());
  // Asserted first, because back() on an empty list would be undefined.
  ASSERT_FALSE(pipe->looks.empty());
  EXPECT_EQ(pipe->looks.back().Text, stored);
  EXPECT_EQ(pipe->looks.back().Fields, (FieldOverrides{{"Lens", "Helios 44-2"}}));
  EXPECT_EQ(Find<QPushButton>("Button_TextFields")->text(), "固定字段 (1)…");

  // The eight logo positions and the tiling, and a name for every control of the group.
  QStringList items;
  // The positions appear in this order with tiling last at index 8, which the next test relies on.
  for (int i = 0; i < Position()->count(); ++i)
    items << Position()->itemText(i);
  EXPECT_EQ(items,
            QStringList({"左上", "上居中", "右上", "左居中", "右居中", "左下", "下居中", "右下", "平铺"}));
  auto* group = Find<QGroupBox>("GroupBox_Text");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "文字");
  // Only focusable controls placed directly in the group must have an accessible name. Labels and
  // widgets nested deeper are skipped.
  for (QWidget* control : group->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(control) == nullptr && control->focusPolicy() != Qt::NoFocus &&
        control->parentWidget() == group) {
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  }
}

TEST_F(TextWindowTest, EveryChangeIsStoredAtOnceAndDrawnAgain) {
  Open();
  AddThree();
  ASSERT_TRUE(window->PhotoLoaded());
  // On a fresh store the text mark starts inactive, so none of the later redraws come from an
  // earlier text.
  EXPECT_FALSE(pipe->looks.back().Text.Active());
  size_t renders = pipe->renders.size();
  // Each call demands at least one new render since the previous call and then moves the baseline,
  // so every step below must redraw on its own.
  const auto expectRedrawn = [&](const char* what) {
    EXPECT_GT(pipe->renders.size(), renders) << what;
    renders = pipe->renders.size();
  };

  Template()->setFocus();
  // Each typed character is stored and handed to the engine at once. After the last key, the store
  // holds the whole template.
  QTest::keyClicks(Template(), "{ISO}");
  EXPECT_EQ(settings->ReadString("", "TextTemplate", ""), "{ISO}");
  EXPECT_EQ(pipe->looks.back().Text.Template, "{ISO}");
  expectRedrawn("template");

  Position()->setCurrentIndex(8);
  // The index change is followed by the box's own Picked signal with the same index. The store
  // then holds kTextTiled for index 8.
  emit qobject_cast<ChoiceBox*>(Position())->Picked(8);
  EXPECT_EQ(settings->ReadInteger("", "TextPos", -1), kTextTiled);
  EXPECT_EQ(pipe->looks.back().Text.Position, kTextTiled);
  expectRedrawn("position");

  Size()->setValue(6.5);
  // The size is stored as an integer in tenths of a percent, so 6.5 becomes 65, while the engine
  // gets 6.5 itself.
  EXPECT_EQ(settings->ReadInteger("", "TextSize", -1), 65);
  EXPECT_DOUBLE_EQ(pipe->looks.back().Text.SizePercent, 6.5);
  expectRedrawn("size");

  Opacity()->setValue(55);
  EXPECT_EQ(settings->ReadInteger("", "TextOpacity", -1), 55);
  expectRedrawn("opacity");

  // Each click flips its box. The read defaults are the opposite of the expected values, so bold
  // is shown going from off to on and shadow from on to off.
  Bold()->click();
  EXPECT_TRUE(settings->ReadBool("", "TextBold", false));
  Shadow()->click();
  EXPECT_FALSE(settings->ReadBool("", "TextShadow", true));
  EXPECT_TRUE(pipe->looks.back().Text.Bold);
  EXPECT_FALSE(pipe->looks.back().Text.Shadow);
  expectRedrawn("bold and shadow");

  // Overrides are stored sorted by field name, ISO before Model. A field with an empty value is
  // kept as its own entry.
  window->SetFieldOverrides({{"Model", "Zenit-E"}, {"ISO", ""}});
  EXPECT_EQ(ReadFieldOverrides(*settings), (FieldOverrides{{"ISO", ""}, {"Model", "Zenit-E"}}));
  EXPECT_EQ(pipe->looks.back().Fields.at("Model"), "Zenit-E");
  expectRedrawn("field texts");

  // Emptied, the template draws no text any more.
  Template()->selectAll();
  QTest::keyClick(Template(), Qt::Key_Delete);
  // The default "x" shows that the key is written with an empty value rather than removed.
  EXPECT_EQ(settings->ReadString("", "TextTemplate", "x"), "");
  EXPECT_FALSE(pipe->looks.back().Text.Active());
}

TEST_F(TextWindowTest, FieldTextsDialogTicksWhatIsTypedAndGivesTheTickedRows) {
  // One row per caption field. Column 0 holds the tick and, under Qt::UserRole, the field name;
  // column 1 holds the text.
  FieldTextsDialog dialog({{"Lens", "Jupiter-9"}, {"ISO", ""}});
  QTableWidget* table = dialog.Table();
  // Rows are found by the stored field name, not the shown caption. The result is -1 when no row
  // holds that name.
  const auto rowOf = [table](const QString& field) {
    for (int row = 0; row < table->rowCount(); ++row) {
      if (table->item(row, 0)->data(Qt::UserRole).toString() == field)
        return row;
    }
    return -1;
  };
  ASSERT_EQ(table->rowCount(), static_cast<int>(CaptionFieldNames().size()));
  EXPECT_EQ(table->item(rowOf("Lens"), 0)->checkState(), Qt::Checked);
  EXPECT_EQ(table->item(rowOf("Lens"), 1)->text(), "Jupiter-9");
  EXPECT_TRUE(table->item(rowOf("Lens"), 0)->text().startsWith("镜头"));
  // Typing a text ticks its row. Surrounding spaces are trimmed when the overrides are read.
  table->item(rowOf("Model"), 1)->setText("  Mamiya RB67 ");
  EXPECT_EQ(table->item(rowOf("Model"), 0)->checkState(), Qt::Checked);
  // An unticked row is left out even though its text remains, while a ticked row with an empty
  // text is kept.
  table->item(rowOf("Lens"), 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(dialog.Overrides(), (FieldOverrides{{"ISO", ""}, {"Model", "Mamiya RB67"}}));
}

}  // namespace
}  // namespace ornalume::test
