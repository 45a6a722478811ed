// FileWatch: tells when one file changes on disk, is replaced or disappears. It
// watches the file and its folder, since editors and TORIX replace a file by writing
// another and renaming it over the first, which ends the watch on the file itself; the
// file is watched again once it is back. A burst of changes (a rewrite in several
// writes, a replacement in several steps) is told once, when it has settled.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;

class FileWatch : public QObject {
 public:
  // How long changes must stop before they are told.
  static constexpr int kSettleMilliseconds = 150;

  explicit FileWatch(QObject* parent = nullptr);

  // Watches the file at `path` from now on, instead of any before; empty watches none.
  void Watch(const QString& path);
  const QString& Path() const { return path_; }

  // Called once the file has changed, appeared or disappeared, after it settled.
  std::function<void()> OnChanged;

 private:
  // What tells one state of the file from another.
  struct Stamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
  };
  Stamp StampNow() const;
  void Noticed(bool fileItself);
  void Settled();
  void WatchFileIfThere();

  QFileSystemWatcher* watcher_;
  QTimer* settle_;
  QString path_;
  Stamp stamp_;
  bool fileChanged_ = false;  // the file itself was reported, not only its folder
};
