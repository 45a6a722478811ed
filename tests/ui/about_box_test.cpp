// The About box: shown from the Help menu without being modal, centred over the main
// window each time it appears, hidden by OK, Enter or its close box.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "ui/window/URLabel.h"
#include "ui/window/aboutunit.h"
#include "ui/window/craftunit.h"

namespace {

// Drives a real TForm1 and its TAboutBox through the About1 menu action and reads the results back
// as window geometry and visibility. SetUp stores the box's address in the form before the form is
// shown, so triggering About1 has a window to act on. The tests then hide, move or close the box
// and trigger About1 again, comparing positions by window frames.
class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    form.AboutBox = &about;
    form.move(200, 150);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  // Allows a distance of 2, which is one pixel on each axis, because QRect::center() rounds down
  // when a side has no exact middle pixel. A width of 298 starting at 0 gives (0 + 297) / 2 = 148.
  void ExpectCentredOverForm() {
    const QPoint formCentre = form.frameGeometry().center();
    const QPoint aboutCentre = about.frameGeometry().center();
    EXPECT_LE((formCentre - aboutCentre).manhattanLength(), 2)
        << "form centre " << formCentre.x() << "," << formCentre.y() << " about centre "
        << aboutCentre.x() << "," << aboutCentre.y();
  }
  // Declared before the box, which takes its address, and so destroyed after it. A Qt parent
  // destroyed first would delete a child that lives on the stack.
  TForm1 form;
  TAboutBox about{&form};
};

TEST_F(AboutBox, NamesTheProgramVersionAndLinks) {
  EXPECT_FALSE(about.isVisible()) << "created hidden";
  EXPECT_EQ(about.windowTitle(), "About TORIXcraft");
  EXPECT_EQ(about.size(), QSize(298, 213));
  EXPECT_EQ(about.ProductName->text(), "TORIXcraft");
  EXPECT_TRUE(about.Version->text().startsWith("Version " TORIXCRAFT_VERSION));
  EXPECT_EQ(about.URLabel2->text(), "The TORIXcraft developers");
  EXPECT_EQ(about.URLabel2->URL, QString::fromLatin1(kMakerUrl));
  EXPECT_EQ(about.URLabel1->text(), "RasMol");
  EXPECT_TRUE(about.URLabel1->URL.contains("rasmol", Qt::CaseInsensitive));
  EXPECT_EQ(about.URLabel1->Handle, 0u);
  EXPECT_TRUE(about.Comments->text().endsWith("for visualisation in"));
  EXPECT_FALSE(about.ProgramIcon->pixmap().isNull());
}

TEST_F(AboutBox, ShownWithoutBeingModalAndCentredOverTheMainWindow) {
  form.About1->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ExpectCentredOverForm();
  EXPECT_TRUE(form.isEnabled()) << "the main window stays usable";
}

TEST_F(AboutBox, ShownAgainAfterOkIsCentredWhereTheMainWindowNowIs) {
  form.About1->trigger();
  ASSERT_TRUE(about.isVisible());
  QTest::mouseClick(about.OKButton, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  form.move(420, 260);
  form.About1->trigger();
  ASSERT_TRUE(about.isVisible());
  ExpectCentredOverForm();
}

TEST_F(AboutBox, AboutWhileShownBringsItForwardWithoutMovingIt) {
  form.About1->trigger();
  // A spot far from the centred one, so that centring again would change pos() and fail the
  // comparison.
  about.move(10, 20);
  const QPoint placed = about.pos();
  form.About1->trigger();
  EXPECT_TRUE(about.isVisible());
  EXPECT_EQ(about.pos(), placed);
}

TEST_F(AboutBox, EnterAndTheCloseBoxHideIt) {
  form.About1->trigger();
  about.OKButton->setFocus();
  QTest::keyClick(&about, Qt::Key_Return);
  EXPECT_FALSE(about.isVisible());
  form.About1->trigger();
  ASSERT_TRUE(about.isVisible());
  about.close();  // what the title bar's close box does
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBox, NeverPlacedLeftOfOrAboveTheScreenOrigin) {
  // Centring alone would put the box at negative coordinates on both axes here, so (0, 0) shows
  // that each axis is limited separately.
  form.move(-400, -300);
  form.About1->trigger();
  EXPECT_GE(about.pos().x(), 0);
  EXPECT_GE(about.pos().y(), 0);
  EXPECT_EQ(about.pos(), QPoint(0, 0));
}

}  // namespace
