#include "ui/preview/file_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

FileWatch::FileWatch(QObject* parent) : QObject(parent) {
  watcher_ = new QFileSystemWatcher(this);
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMilliseconds);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Noticed(true); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Noticed(false); });
  connect(settle_, &QTimer::timeout, this, [this] { Settled(); });
}

void FileWatch::Watch(const QString& path) {
  settle_->stop();
  fileChanged_ = false;
  const QStringList watched = watcher_->files() + watcher_->directories();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  if (path_.isEmpty()) return;
  stamp_ = StampNow();
  const QString folder = QFileInfo(path_).absolutePath();
  if (QFileInfo(folder).isDir()) watcher_->addPath(folder);
  WatchFileIfThere();
}

FileWatch::Stamp FileWatch::StampNow() const {
  const QFileInfo info(path_);  // a fresh QFileInfo reads the file's state anew
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified()};
}

void FileWatch::Noticed(bool fileItself) {
  fileChanged_ = fileChanged_ || fileItself;
  settle_->start();  // restarted by every change of a burst
}

// A change of the folder alone (another file in it) is told only when the file's own
// state differs from what was last told.
void FileWatch::Settled() {
  WatchFileIfThere();
  const Stamp now = StampNow();
  const bool changed = fileChanged_ || !(now == stamp_);
  fileChanged_ = false;
  stamp_ = now;
  if (changed && OnChanged) OnChanged();
}

// A file replaced by a rename, or deleted, drops out of the watch; it is added again
// once a file of its name is there.
void FileWatch::WatchFileIfThere() {
  if (!watcher_->files().contains(path_) && QFileInfo(path_).isFile()) watcher_->addPath(path_);
}
