// TURLabel: blue at creation, underlined while hovered (losing any other style), and a
// click that asks the shell, reports each failure code, then raises OnClick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "ui/window/URLabel.h"

namespace {

// Sends hover and mouse events to a TURLabel whose shell call and message box are replaced by
// recording functions, so no browser starts and no box blocks the test. Each replacement appends a
// word to one shared log, which gives the order of shell, box and click, and stores its arguments
// for closer checks. A test picks the shell's result with ShellAnswers before it clicks. The last
// test calls the real wl::ShellExecute, but only with requests that it answers with an error code.
class LinkLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    label->setText("RasMol");
    label->adjustSize();
    label->ShowMessageBox = [this](wl::Hwnd owner, const QString& text, const QString& caption,
                                   unsigned style) {
      log.push_back("box");
      boxes.push_back({owner, text, caption, style});
      return wl::IDOK;
    };
    label->OnClick = [this](QObject* sender) {
      EXPECT_EQ(sender, label.get());
      log.push_back("click");
    };
    parent.show();
  }
  // The shell answers `result` and records what it was asked.
  void ShellAnswers(int result) {
    // The result is captured by value because the function object outlives this call. Calling
    // ShellAnswers again replaces the earlier answer.
    label->ShellExecute = [this, result](wl::Hwnd owner, const QString& verb, const QString& file,
                                         const QString& parameters, const QString& directory,
                                         int show) {
      log.push_back("shell");
      asked.push_back({owner, verb, file, parameters, directory, show});
      return result;
    };
  }
  // The event goes straight to the label, so the test does not depend on where the real mouse
  // pointer is.
  void Enter() {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label.get(), &enter);
  }
  void Leave() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label.get(), &leave);
  }

  struct Box {
    wl::Hwnd owner;
    QString text, caption;
    unsigned style;
  };
  struct Request {
    wl::Hwnd owner;
    QString verb, file, parameters, directory;
    int show;
  };
  QWidget parent;
  // Declared after its parent and so destroyed first. The label then removes itself from the
  // parent's children, and the parent does not delete it a second time.
  std::unique_ptr<TURLabel> label = std::make_unique<TURLabel>(&parent);
  std::vector<std::string> log;
  std::vector<Box> boxes;
  std::vector<Request> asked;
};

TEST_F(LinkLabel, StartsBlueWithTheMakersAddressAndNoOwner) {
  TURLabel fresh(nullptr);
  EXPECT_EQ(fresh.palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(fresh.URL, QString::fromLatin1(kMakerUrl));
  EXPECT_EQ(fresh.Handle, 0u);
  EXPECT_FALSE(fresh.font().underline());
}

TEST_F(LinkLabel, UnderlinedWhileHoveredAndABoldFontLosesItsBold) {
  QFont bold = label->font();
  bold.setBold(true);
  bold.setItalic(true);
  label->setFont(bold);
  // The handlers check the font while they run, which fixes the order: the label changes its look
  // first and calls the handler afterwards.
  label->OnEnter = [this](QObject*) {
    EXPECT_TRUE(label->font().underline()) << "underlined before OnEnter";
    log.push_back("enter");
  };
  label->OnExit = [this](QObject*) {
    EXPECT_FALSE(label->font().underline()) << "plain before OnExit";
    log.push_back("exit");
  };
  Enter();
  EXPECT_TRUE(label->font().underline());
  EXPECT_FALSE(label->font().bold());
  EXPECT_FALSE(label->font().italic());
  Leave();
  EXPECT_FALSE(label->font().underline());
  // Hovering replaces the whole font style instead of adding an underline, so bold and italic are
  // gone and leaving does not bring them back.
  EXPECT_FALSE(label->font().bold());
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(LinkLabel, EachShellFailureIsReportedThenOnClickFollows) {
  // Codes 0, 2, 3 and 11 have their own texts, and the other failures show the bare number. 32 is
  // the highest value that counts as a failure; the next test uses 33 as a success. A negative
  // result is a failure too.
  const std::pair<int, const char*> failures[] = {
      {0, "Error: Out of memory"},       {2, "Error: File not found"},
      {3, "Error: Directory not found"}, {11, "Error: Wrong format in EXE"},
      {31, "Error: 31 in ShellExecute"}, {5, "Error: 5 in ShellExecute"},
      {32, "Error: 32 in ShellExecute"}, {-1, "Error: -1 in ShellExecute"},
  };
  label->Handle = 77;
  label->URL = "https://example.invalid/";
  for (const auto& [code, text] : failures) {
    SCOPED_TRACE(code);
    ShellAnswers(code);
    // Cleared for each code so that the exact comparison sees one click only. The list of requests
    // keeps growing, and its last entry is checked after the loop.
    log.clear();
    boxes.clear();
    QTest::mouseClick(label.get(), Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"shell", "box", "click"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, wl::MB_OK) << "one OK button, no icon";
    EXPECT_EQ(boxes[0].owner, 77u);
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().verb, "open");
  EXPECT_EQ(asked.back().file, "https://example.invalid/");
  EXPECT_TRUE(asked.back().parameters.isEmpty());
  EXPECT_TRUE(asked.back().directory.isEmpty());
  EXPECT_EQ(asked.back().show, wl::SW_SHOWNORMAL);
  EXPECT_EQ(asked.back().owner, 77u);
}

TEST_F(LinkLabel, SuccessShowsNoBoxAndAnEmptyUrlIsStillHandedOver) {
  ShellAnswers(33);
  // The label does not judge the address: an empty one still reaches the shell, and the result
  // alone decides whether a box appears.
  label->URL.clear();
  QTest::mouseClick(label.get(), Qt::LeftButton);
  EXPECT_EQ(log, (std::vector<std::string>{"shell", "click"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].file.isEmpty());
}

TEST_F(LinkLabel, ReleasingOutsideOrWithAnotherButtonIsNoClick) {
  ShellAnswers(42);
  QTest::mousePress(label.get(), Qt::LeftButton, {}, QPoint(2, 2));
  // Released 20 pixels beyond the right edge after a press inside, which must cancel the click.
  // The right button that follows must not count either.
  QTest::mouseRelease(label.get(), Qt::LeftButton, {}, QPoint(label->width() + 20, 2));
  QTest::mouseClick(label.get(), Qt::RightButton);
  EXPECT_TRUE(log.empty());
}

TEST(ShellOpen, ReportsMissingFilesAndFoldersBeforeAskingTheDesktop) {
  QTemporaryDir dir;
  // An empty name and an unknown file in an existing folder both give 2, while a folder that does
  // not exist gives 3. The last call names an existing folder, so its 31 comes from the verb
  // alone.
  EXPECT_EQ(wl::ShellExecute(0, "open", "", "", "", wl::SW_SHOWNORMAL), 2);
  EXPECT_EQ(wl::ShellExecute(0, "open", dir.path() + "/missing.txt", "", "", 1), 2);
  EXPECT_EQ(wl::ShellExecute(0, "open", dir.path() + "/no/such/file.txt", "", "", 1), 3);
  EXPECT_EQ(wl::ShellExecute(0, "print", dir.path(), "", "", 1), 31) << "only \"open\" is known";
}

}  // namespace
