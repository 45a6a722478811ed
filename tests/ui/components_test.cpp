// The small components the window's handlers rely on: the edit field's change event,
// the radio group's click, the progress bar's range.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include "ui/window/edit_field.h"
#include "ui/window/progress_bar.h"
#include "ui/window/radio_group.h"

namespace {

// Checks three widgets on their own, with callbacks that count or record what they raise. Each
// test changes a widget both from code and, for the edit field and the radio group, by simulated
// input, since both routes must raise the same event. The progress bar tests compare the exact
// position with the coarser value that Qt draws.
TEST(EditField, ChangeFiresOnEveryRealChangeOnly) {
  TEdit edit(nullptr);
  int changes = 0;
  edit.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &edit);
    ++changes;
  };
  edit.setText("abc");
  EXPECT_EQ(changes, 1);
  edit.setText("abc");
  EXPECT_EQ(changes, 1) << "setting the text it holds changes nothing";
  QTest::keyClicks(&edit, "de");
  EXPECT_EQ(changes, 3);
  edit.selectAll();
  // The first key replaces the whole selection with "a" and must count as one change, not as a
  // deletion plus an insertion. The five keys take the count from 3 to 8.
  QTest::keyClicks(&edit, "abcde");  // typed over with the same text: net no change
  EXPECT_EQ(edit.text(), "abcde");
  EXPECT_EQ(changes, 8) << "one change per key";
  edit.clear();
  EXPECT_EQ(changes, 9);
}

TEST(RadioGroup, ClickFiresOnEveryChangeOfSelectionNeverOnReselecting) {
  TRadioGroup group("Save type", {"Alchemy", "PDB", "TORIX"}, nullptr);
  group.resize(89, 125);
  group.show();
  std::vector<int> clicks;
  group.OnClick = [&](QObject*) { clicks.push_back(group.ItemIndex()); };
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(1);
  group.SetItemIndex(1);
  QTest::mouseClick(group.Item(2), Qt::LeftButton, {}, QPoint(6, group.Item(2)->height() / 2));
  QTest::mouseClick(group.Item(2), Qt::LeftButton, {}, QPoint(6, group.Item(2)->height() / 2));
  group.Item(0)->setFocus();
  QTest::keyClick(group.Item(0), Qt::Key_Space);
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0}));
  // Clearing the selection is itself a change and adds the fourth entry, after 1, 2 and 0. All
  // buttons must end up unchecked, although exclusive radio buttons normally keep one checked.
  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(clicks.size(), 4u);
  for (int index = 0; index < 3; ++index) EXPECT_FALSE(group.Item(index)->isChecked());
}

TEST(ProgressBar, PositionStaysInRangeAndAnEmptyRangeShowsAnEmptyBar) {
  TProgressBar bar(nullptr);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Step(), 1);
  bar.SetMax(3);
  for (int step = 0; step < 5; ++step) bar.StepIt();
  EXPECT_EQ(bar.Position(), 3);
  bar.SetPosition(-4);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetMax(0);
  EXPECT_EQ(bar.Position(), bar.Max());
  EXPECT_GT(bar.maximum(), bar.minimum()) << "a 0..0 range would make Qt show a busy bar";
  EXPECT_EQ(bar.value(), 0);
}

TEST(ProgressBar, StepsKeepTheExactPositionButRedrawOnlyWhenTheBarGrows) {
  TProgressBar bar(nullptr);
  bar.resize(141, 15);
  constexpr int kSteps = 1000000;
  bar.SetMax(kSteps);
  bar.SetPosition(0);
  int updates = 0;
  QObject::connect(&bar, &QProgressBar::valueChanged, [&] { ++updates; });
  // Halfway, the exact position is 500000, which fills 500000 * 141 / 1000000 = 70 pixels. The
  // drawn value may lag behind it as long as it gives 70 too.
  for (int step = 1; step <= kSteps; ++step) {
    bar.StepIt();
    if (step == kSteps / 2) {
      EXPECT_EQ(bar.Position(), kSteps / 2);
      // The shown value fills the same pixels as the exact position.
      EXPECT_EQ(std::int64_t{bar.value()} * 141 / kSteps, std::int64_t{kSteps / 2} * 141 / kSteps);
    }
  }
  EXPECT_EQ(bar.Position(), kSteps);
  EXPECT_EQ(bar.value(), kSteps) << "the full bar is drawn full";
  EXPECT_LE(updates, 141 + 1) << "at most one update per pixel of the bar";
  EXPECT_GT(updates, 100);
}

}  // namespace
