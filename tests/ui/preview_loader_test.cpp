// The preview's background reads: results handed to the GUI thread, a new read
// cancelling the one before it, progress visible while a read runs, failures as values.
#include "ui/preview/preview_loader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Lets a test hold a read at a point and release it.
class Gate {
 public:
  // Opening is one-way: nothing sets the flag back, so a Wait that comes after Open returns at
  // once and the two may happen in either order.
  void Open() { open_.store(true); }
  void Wait() const {
    while (!open_.load()) std::this_thread::sleep_for(1ms);
  }

 private:
  // Atomic because one thread sets it while another polls it.
  std::atomic<bool> open_{false};
};

// The title is the marker by which a test tells whose result was shown.
std::shared_ptr<const torix::Structure> OneAtom(const char* title) {
  torix::StructureBuilder builder({}, 0);
  builder.Header(1, 0, 0, 0, title);
  builder.Atom("Na", 0, 0, 0);
  builder.Trailer(1, 0, 0);
  return std::make_shared<torix::Structure>(builder.Take());
}

// A read that steps until cancelled, noting that it began and how it ended.
PreviewLoader::Read EndlessRead(std::atomic<bool>& began, std::atomic<bool>& sawCancel) {
  // Both flags are captured by reference and written from the reading thread, so they must outlive
  // the read.
  return [&began, &sawCancel](torix::CancellableProgress& progress) -> PreviewRead {
    progress.SetMaximum(1000000);
    began.store(true);
    try {
      for (;;) {
        progress.Step();
        // The short pause keeps the million steps from running out before a test gets to cancel.
        std::this_thread::sleep_for(100us);
      }
    } catch (const torix::ReadCancelled&) {
      sawCancel.store(true);
    }
    // Even after cancellation this returns an ordinary successful result, so a loader that failed
    // to discard it would show the title "CANCELLED".
    return {PreviewRead::Outcome::Read, OneAtom("CANCELLED"), {}};
  };
}

TEST(PreviewLoader, HandsTheFinishedReadToTheGuiThread) {
  PreviewLoader loader;
  Qt::HANDLE doneOn = nullptr, readOn = nullptr;
  std::shared_ptr<const torix::Structure> shown;
  loader.Start(
      [&](torix::CancellableProgress&) {
        readOn = QThread::currentThreadId();
        return PreviewRead{PreviewRead::Outcome::Read, OneAtom("DONE"), {}};
      },
      [&](PreviewRead read) {
        doneOn = QThread::currentThreadId();
        shown = read.structure;
      });
  EXPECT_TRUE(loader.Busy());
  // qWaitFor runs the event loop while it polls, which lets the result reach this thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown != nullptr; }, 5000));
  EXPECT_EQ(shown->title, "DONE");
  EXPECT_EQ(doneOn, QThread::currentThreadId());
  EXPECT_NE(readOn, doneOn) << "the read ran off the GUI thread";
  EXPECT_FALSE(loader.Busy());
}

TEST(PreviewLoader, ANewReadCancelsTheOneRunningAndOnlyTheNewOneIsShown) {
  PreviewLoader loader;
  std::atomic<bool> began{false}, sawCancel{false};
  QStringList shown;
  auto show = [&](PreviewRead read) { shown << QString::fromStdString(read.structure->title); };
  loader.Start(EndlessRead(began, sawCancel), show);
  // Without this wait the second Start could come before the first read has entered its loop, and
  // sawCancel would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return began.load(); }, 5000));
  loader.Start(
      [](torix::CancellableProgress&) {
        return PreviewRead{PreviewRead::Outcome::Read, OneAtom("NEWER"), {}};
      },
      show);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
  // Once the reads have ended, processing events delivers any handover still queued, so a stray
  // "CANCELLED" would be in the list before it is compared.
  loader.WaitForIdle();
  QApplication::processEvents();
  EXPECT_TRUE(sawCancel.load()) << "the first read stopped at its next step";
  EXPECT_EQ(shown, QStringList{"NEWER"});
}

TEST(PreviewLoader, ACancelledReadIsNeverShownEvenWhenItFinishes) {
  PreviewLoader loader;
  Gate gate;
  bool shown = false;
  loader.Start(
      [&](torix::CancellableProgress&) {
        gate.Wait();  // finishes without ever stepping
        return PreviewRead{PreviewRead::Outcome::Read, OneAtom("LATE"), {}};
      },
      [&](PreviewRead) { shown = true; });
  // The read is still held at the gate here, so it is certain to finish after the cancellation,
  // and Busy must turn false without waiting for it.
  loader.Cancel();
  EXPECT_FALSE(loader.Busy());
  gate.Open();
  loader.WaitForIdle();
  QApplication::processEvents();
  QTest::qWait(20);
  EXPECT_FALSE(shown);
}

TEST(PreviewLoader, ShowsHowFarTheReadHasCome) {
  PreviewLoader loader;
  Gate halfway, finish;
  bool done = false;
  loader.Start(
      [&](torix::CancellableProgress& progress) {
        progress.SetMaximum(10);
        progress.Reset();
        // Four steps of a maximum of 10, then the read holds still so that the position can be
        // checked without a race.
        for (int i = 0; i < 4; ++i) progress.Step();
        halfway.Open();
        finish.Wait();
        return PreviewRead{PreviewRead::Outcome::Read, OneAtom("X"), {}};
      },
      [&](PreviewRead) { done = true; });
  // This blocks the GUI thread without running events, so the position and maximum must be
  // readable without any event being delivered.
  halfway.Wait();
  EXPECT_EQ(loader.Position(), 4);
  EXPECT_EQ(loader.Maximum(), 10);
  finish.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  EXPECT_EQ(loader.Position(), 0) << "nothing running";
}

TEST(PreviewLoader, AFailingReadIsReportedAsAValue) {
  PreviewLoader loader;
  PreviewRead result;
  bool done = false;
  loader.Start(
      [](torix::CancellableProgress&) -> PreviewRead { throw std::runtime_error("Disk gone"); },
      [&](PreviewRead read) {
        result = std::move(read);
        done = true;
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  EXPECT_EQ(result.outcome, PreviewRead::Outcome::Failed);
  EXPECT_EQ(result.error, "Disk gone");
  EXPECT_EQ(result.structure, nullptr);
}

TEST(PreviewLoader, GoingAwayWhileAReadRunsStopsItAndShowsNothing) {
  // Declared outside the inner block because the read still writes to them while the loader is
  // being destroyed.
  std::atomic<bool> began{false}, sawCancel{false};
  bool shown = false;
  {
    PreviewLoader loader;
    loader.Start(EndlessRead(began, sawCancel), [&](PreviewRead) { shown = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return began.load(); }, 5000));
  }
  // Checked with no wait in between: the flag must already be set when the destructor returns.
  EXPECT_TRUE(sawCancel.load()) << "the loader waited for the read to stop";
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

}  // namespace
