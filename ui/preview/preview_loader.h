// Reads structures for the preview off the GUI thread, one wanted at a time. Starting
// a read cancels the one before it; a read hands its finished result to the GUI
// thread, and only when it is still the one wanted, so a picture never comes from a
// cancelled read or from a half-built structure.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>

#include "engine/conversion/progress.h"
#include "engine/model/structure.h"

// What one read for the preview came to.
struct PreviewRead {
  enum class Outcome {
    Read,           // `structure` holds the atoms, complete or up to a bad line
    NoFile,         // the path names no existing file
    NotRecognised,  // no probe recognised the file
    Empty,          // the file holds not one byte
    ReadOnce,       // a pipe, FIFO or device: Convert reads it, the preview may not
    Failed,         // the file could not be opened or read, or is damaged: `error`
  };
  Outcome outcome = Outcome::NoFile;
  std::shared_ptr<const torix::Structure> structure;
  std::string error;
};

class PreviewLoader : public QObject {
 public:
  // The read itself, run on a worker thread; it reports and is cancelled through
  // the progress sink it is given.
  using Read = std::function<PreviewRead(torix::CancellableProgress& progress)>;
  using Done = std::function<void(PreviewRead read)>;

  explicit PreviewLoader(QObject* parent = nullptr);
  // Cancels the read running and waits for its thread.
  ~PreviewLoader() override;

  // Cancels the read running, if any, and starts `read`; `done` runs on this object's
  // thread when it finishes, unless it was cancelled or another read started since.
  void Start(Read read, Done done);
  // Cancels the read running; its result is dropped.
  void Cancel();
  // True from Start until the wanted read's result was handed over or it was cancelled.
  bool Busy() const { return current_ != nullptr; }
  // How far the wanted read has come: steps done and steps in all (0 before the reader
  // knows its atom count).
  std::int32_t Position() const { return current_ ? current_->progress.Position() : 0; }
  std::int32_t Maximum() const { return current_ ? current_->progress.Maximum() : 0; }
  // Waits until no read runs any more (for tests and shutdown).
  void WaitForIdle() { pool_.waitForDone(); }

 private:
  struct Job {
    torix::CancellableProgress progress;
  };
  QThreadPool pool_;
  std::shared_ptr<Job> current_;
};
