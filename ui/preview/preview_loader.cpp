#include "ui/preview/preview_loader.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>

PreviewLoader::PreviewLoader(QObject* parent) : QObject(parent) {
  // Two threads: a cancelled read still finishing its step never delays the next.
  pool_.setMaxThreadCount(2);
}

PreviewLoader::~PreviewLoader() {
  Cancel();
  pool_.waitForDone();
}

void PreviewLoader::Start(Read read, Done done) {
  Cancel();
  auto job = std::make_shared<Job>();
  current_ = job;
  QPointer<PreviewLoader> self(this);
  pool_.start([self, job, read = std::move(read), done = std::move(done)]() mutable {
    if (job->progress.Cancelled()) return;  // superseded before it began
    PreviewRead result;
    try {
      result = read(job->progress);
    } catch (const std::exception& e) {
      result.outcome = PreviewRead::Outcome::Failed;
      result.error = e.what();
    }
    if (job->progress.Cancelled()) return;
    // Runs on the loader's thread; Qt drops it if the loader is gone by then.
    QMetaObject::invokeMethod(
        self.data(),
        [self, job, done = std::move(done), result = std::move(result)]() mutable {
          if (self.isNull() || self->current_ != job || job->progress.Cancelled()) return;
          self->current_.reset();
          done(std::move(result));
        },
        Qt::QueuedConnection);
  });
}

void PreviewLoader::Cancel() {
  if (current_) current_->progress.Cancel();
  current_.reset();
}
