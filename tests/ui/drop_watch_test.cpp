// TDropWatch on the window layer: attaching and detaching, Enabled, WM_DESTROY, the
// previous procedure handling every message first and coming back, and what a drop
// delivers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "ui/window/drwatch.h"
#include "ui/window/winlayer.h"
#include "window_fixture.h"

namespace {

// Follows a file drop from the window's message procedure through the watcher to its handler. The
// fixture installs a recording procedure on an edit field first, then the tests attach a
// TDropWatch on top of it, so one shared log shows who saw a message and in which order. Tests
// attach with SetWatchControl, switch acceptance with SetEnabled, and detach by changing the
// control or by destroying the window, the widget or the watcher. After each route they compare
// the installed procedure with the saved one or check that the drop handle was released.
struct Dropped {
  TDropWatch* sender;
  int x, y;
  QStringList files;
};

// A plain edit field whose window runs a recording procedure before any watcher.
class DropWatch : public ::testing::Test {
 protected:
  // The recording procedure goes in before any test attaches the watcher, so it is what the
  // watcher finds as the previous procedure and must put back. Its result of 7 is an arbitrary
  // mark that lets a test see whose result SendMessage returned.
  void SetUp() override {
    field->setAcceptDrops(false);  // like the main window's input field: files only
    window = wl::WindowHandle(field.get());
    ASSERT_TRUE(wl::IsWindow(window));
    original = std::make_shared<const wl::WindowProc>(
        [this](wl::Hwnd, unsigned message, wl::WParam, wl::LParam) -> wl::LResult {
          log.push_back("proc " + std::to_string(message));
          return 7;
        });
    wl::SetWindowProc(window, original);
    watch->SetOnFilesDropped(
        [this](TDropWatch* sender, std::int32_t x, std::int32_t y, const QStringList& files) {
          log.push_back("dropped");
          drops.push_back({sender, x, y, files});
        });
  }

  // Sends WM_DROPFILES as a drop on the window would.
  wl::LResult Drop(const QStringList& paths, QPoint point = {3, 4}) {
    // The handle is kept after the message returns, so that a test can ask whether the watcher
    // released it.
    lastDrop = wl::MakeDrop(paths, point);
    return wl::SendMessage(window, wl::WM_DROPFILES, lastDrop, 0);
  }
  // Whether the last drop's handle is still open.
  bool LastDropOpen() const {
    // A finished handle reports 0 files, so a count above 0 means still open. This works only for
    // drops with at least one path; an empty list would look released.
    return wl::DragQueryFile(lastDrop, wl::kDropFileCount, nullptr, 0) > 0;
  }
  wl::HDrop lastDrop = 0;

  // Declared so that the watcher goes first and the log outlives the field, whose
  // deletion still sends WM_DESTROY to the recording procedure.
  std::vector<std::string> log;
  std::vector<Dropped> drops;
  wl::WindowProcPtr original;
  std::unique_ptr<QLineEdit> field = std::make_unique<QLineEdit>();
  // Read once in SetUp and not refreshed. After the window is destroyed it still holds the old
  // handle, which the tests use to check that the window is gone.
  wl::Hwnd window = 0;
  std::unique_ptr<TDropWatch> watch = std::make_unique<TDropWatch>(nullptr);
};

TEST_F(DropWatch, StartsDetachedAndDisabled) {
  EXPECT_EQ(watch->WatchControl(), nullptr);
  EXPECT_FALSE(watch->Enabled());
  EXPECT_FALSE(watch->Attached());
}

TEST_F(DropWatch, AttachingReplacesTheProcedureWhichStillHandlesEveryMessageFirst) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  ASSERT_TRUE(watch->Attached());
  EXPECT_NE(wl::GetWindowProc(window), original);
  EXPECT_TRUE(wl::AcceptsFiles(window));
  EXPECT_EQ(wl::SendMessage(window, 0x1234, 0, 0), 7) << "the old procedure's result is kept";
  EXPECT_EQ(Drop({"/a"}), 7);
  // The log holds decimal message numbers: 4660 is 0x1234, and 563 is 0x233, the value of
  // WM_DROPFILES. "dropped" coming after "proc 563" proves that the previous procedure ran before
  // the handler.
  const std::vector<std::string> expected{"proc 4660", "proc 563", "dropped"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(LastDropOpen()) << "released with DragFinish";
}

TEST_F(DropWatch, DropDeliversEveryPathInOrderWholeWithThePoint) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  const QString longPath = "/" + QString(299, u'x');
  // The list holds a path of 1 + 299 = 300 characters, the same path twice and a name outside
  // ASCII. Cutting, removing duplicates, sorting or a wrong text encoding would each make the
  // comparison fail.
  const QStringList paths{"/data/b.pdb", "/data/folder", longPath, "/data/b.pdb", "/d/ü.in"};
  Drop(paths, {17, -2});
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].sender, watch.get());
  EXPECT_EQ(drops[0].x, 17);
  EXPECT_EQ(drops[0].y, -2);
  EXPECT_EQ(drops[0].files, paths);
  EXPECT_EQ(drops[0].files[2].size(), 300) << "no cut at 255 characters";
}

TEST_F(DropWatch, QtDropOnTheFieldArrivesInClientCoordinates) {
  QTemporaryDir dir;
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(dir.path() + "/one"), QUrl::fromLocalFile(dir.path() + "/two"),
                QUrl("https://example.org/not-a-file")});
  EXPECT_TRUE(DragAndDrop(field.get(), &mime, QPoint(12, 9)));
  ASSERT_EQ(drops.size(), 1u);
  // The web address names no local file, so it is left out while the two local paths keep their
  // order.
  EXPECT_EQ(drops[0].files, QStringList({dir.path() + "/one", dir.path() + "/two"}));
  EXPECT_EQ(QPoint(drops[0].x, drops[0].y), QPoint(12, 9));
  EXPECT_TRUE(field->text().isEmpty()) << "the field inserts nothing itself";
}

TEST_F(DropWatch, EnabledWhileDetachedIsStoredAndAppliedAtAttach) {
  watch->SetEnabled(true);
  EXPECT_FALSE(wl::AcceptsFiles(window));
  watch->SetWatchControl(field.get());
  EXPECT_TRUE(wl::AcceptsFiles(window));
  EXPECT_TRUE(field->acceptDrops());
}

TEST_F(DropWatch, EnabledWhileAttachedSwitchesDropsButKeepsTheProcedure) {
  watch->SetWatchControl(field.get());
  ASSERT_TRUE(watch->Attached());
  EXPECT_FALSE(wl::AcceptsFiles(window));
  // Saved so that the end of the test can show that switching Enabled on and off left this very
  // procedure in place. Only the acceptance of files follows the flag.
  const wl::WindowProcPtr installed = wl::GetWindowProc(window);
  EXPECT_NE(installed, original);

  // Refusing: a file drag is not accepted (the no-drop cursor).
  EXPECT_FALSE(field->acceptDrops());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/a.pdb")});
  EXPECT_FALSE(DragAndDrop(field.get(), &mime, QPoint(2, 2)));
  EXPECT_TRUE(drops.empty());

  watch->SetEnabled(true);
  EXPECT_TRUE(wl::AcceptsFiles(window));
  EXPECT_TRUE(DragAndDrop(field.get(), &mime, QPoint(2, 2)));
  EXPECT_EQ(drops.size(), 1u);
  watch->SetEnabled(false);
  EXPECT_FALSE(wl::AcceptsFiles(window));
  EXPECT_FALSE(field->acceptDrops());
  EXPECT_EQ(wl::GetWindowProc(window), installed);
}

TEST_F(DropWatch, SettingTheSameControlNeitherDetachesNorReattaches) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  const wl::WindowProcPtr installed = wl::GetWindowProc(window);
  watch->SetWatchControl(field.get());
  EXPECT_EQ(wl::GetWindowProc(window), installed);
  EXPECT_TRUE(watch->Attached());
  // An empty log shows that setting the control again sent no message through the window.
  EXPECT_TRUE(log.empty());
}

TEST_F(DropWatch, SettingNoneOrAnotherControlGivesThePreviousProcedureBack) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  QLineEdit other;
  const wl::Hwnd otherWindow = wl::WindowHandle(&other);
  // Read after WindowHandle has provided the window and before the watcher attaches, since this is
  // the procedure that must come back when the control is set to none.
  const wl::WindowProcPtr otherOriginal = wl::GetWindowProc(otherWindow);
  watch->SetWatchControl(&other);
  EXPECT_EQ(wl::GetWindowProc(window), original);
  EXPECT_FALSE(wl::AcceptsFiles(window));
  EXPECT_NE(wl::GetWindowProc(otherWindow), otherOriginal);
  EXPECT_TRUE(wl::AcceptsFiles(otherWindow));

  watch->SetWatchControl(nullptr);
  EXPECT_FALSE(watch->Attached());
  EXPECT_EQ(wl::GetWindowProc(otherWindow), otherOriginal);
  EXPECT_FALSE(wl::AcceptsFiles(otherWindow));
  Drop({"/ignored"});
  EXPECT_TRUE(drops.empty());
  EXPECT_TRUE(LastDropOpen()) << "nobody watches: nobody releases";
  // With the watcher detached, the drop reaches only the recording procedure, which leaves the
  // handle open. The test has to close it itself.
  wl::DragFinish(lastDrop);
}

TEST_F(DropWatch, WmDestroyDetachesAndANewWindowIsNotWatchedAgain) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  wl::DestroyWindow(window);
  EXPECT_FALSE(watch->Attached());
  EXPECT_FALSE(wl::IsWindow(window));
  EXPECT_EQ(log, std::vector<std::string>{"proc 2"}) << "the old procedure saw WM_DESTROY first";
  EXPECT_FALSE(field->acceptDrops());

  // Asking for the handle again gives the field a new window. The watcher still remembers the
  // field as its control, so setting the same field is ignored; it has to go through nullptr
  // before it attaches to the new window.
  const wl::Hwnd renewed = wl::WindowHandle(field.get());
  EXPECT_NE(renewed, window);
  EXPECT_FALSE(wl::AcceptsFiles(renewed));
  watch->SetWatchControl(field.get());  // the same control: nothing happens
  EXPECT_FALSE(watch->Attached());
  watch->SetWatchControl(nullptr);
  watch->SetWatchControl(field.get());  // none and back attaches to the new window
  EXPECT_TRUE(watch->Attached());
  EXPECT_TRUE(wl::AcceptsFiles(renewed));
}

TEST_F(DropWatch, DeletingTheWatchedWidgetDetachesAndTheWatcherLaterRestoresNothing) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  field.reset();
  EXPECT_FALSE(watch->Attached());
  EXPECT_FALSE(wl::IsWindow(window));
  EXPECT_EQ(log, std::vector<std::string>{"proc 2"});
  // The watcher outlives the field here. WM_DESTROY has already detached it, so its destructor has
  // no procedure left to restore.
  watch.reset();  // must not touch the dead window
}

TEST_F(DropWatch, DestroyingAnAttachedWatcherRestoresAndUnregisters) {
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  watch.reset();
  EXPECT_EQ(wl::GetWindowProc(window), original);
  EXPECT_FALSE(wl::AcceptsFiles(window));
}

TEST_F(DropWatch, OwnerDestroysTheWatcher) {
  auto* owner = new QObject;
  QPointer<TDropWatch> owned = new TDropWatch(owner);
  owned->SetWatchControl(field.get());
  // Enabled was not set on this watcher: attaching depends on the control, while Enabled decides
  // only whether files are accepted.
  ASSERT_TRUE(owned->Attached());
  delete owner;
  EXPECT_TRUE(owned.isNull());
  EXPECT_EQ(wl::GetWindowProc(window), original);
}

TEST_F(DropWatch, DesignModeOrNoControlStaysDetached) {
  watch->designMode = true;
  watch->SetWatchControl(field.get());
  EXPECT_FALSE(watch->Attached());
  EXPECT_EQ(wl::GetWindowProc(window), original);
  // The control is cleared while design mode is still on, so the flag is switched off with nothing
  // to attach to.
  watch->SetWatchControl(nullptr);
  watch->designMode = false;
  watch->SetWatchControl(nullptr);
  EXPECT_FALSE(watch->Attached());
}

TEST_F(DropWatch, WithoutAHandlerDropsAreStillReleased) {
  watch->SetOnFilesDropped(nullptr);
  watch->SetEnabled(true);
  watch->SetWatchControl(field.get());
  Drop({"/a", "/b"});
  EXPECT_FALSE(LastDropOpen());
}

TEST_F(DropWatch, AHandlerThatThrowsStillReleasesTheDrop) {
  watch->SetOnFilesDropped([](TDropWatch*, std::int32_t, std::int32_t, const QStringList&) {
    throw std::runtime_error("handler failed");
  });
  // Enabled stays off. It governs what the window accepts from a drag, whereas Drop sends
  // WM_DROPFILES directly and so still reaches the handler. The exception must pass out through
  // SendMessage, with the handle released on the way.
  watch->SetWatchControl(field.get());
  EXPECT_THROW(Drop({"/a"}), std::runtime_error);
  EXPECT_FALSE(LastDropOpen());
}

TEST(DragQueryFile, CopiesWhatFitsAndReportsTheFullLength) {
  const wl::HDrop drop = wl::MakeDrop({"/abcdef", "/x"}, {1, 2});
  EXPECT_EQ(wl::DragQueryFile(drop, wl::kDropFileCount, nullptr, 0), 2u);
  // Four bytes leave room for three characters and the terminating zero, so "/abcdef" is cut to
  // "/ab". The result is still the full length, 7, not counting the zero, which tells a caller how
  // large a buffer to provide.
  char small[4] = {'?', '?', '?', '?'};
  EXPECT_EQ(wl::DragQueryFile(drop, 0, small, sizeof small), 7u);
  EXPECT_STREQ(small, "/ab");
  EXPECT_EQ(wl::DragQueryFile(drop, 2, nullptr, 0), 0u) << "no third file";
  EXPECT_EQ(wl::DragQueryPoint(drop), QPoint(1, 2));
  wl::DragFinish(drop);
  EXPECT_EQ(wl::DragQueryFile(drop, wl::kDropFileCount, nullptr, 0), 0u);
}

}  // namespace
