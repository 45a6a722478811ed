// TDropWatch: lets a windowed control take files dropped from the desktop without the
// control's own code knowing of it. It takes over the control's window procedure,
// registers the window as a drop target and reports each drop as a list of full paths
// plus the drop point.
#pragma once

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "ui/window/winlayer.h"

class QWidget;
class TDropWatch;

// Sender, drop point X and Y in the watched window's client coordinates, and every
// dropped path in the shell's order. The list belongs to the watcher.
using TFilesDroppedEvent = std::function<void(TDropWatch* Sender, std::int32_t X, std::int32_t Y,
                                              const QStringList& Files)>;

class TDropWatch : public QObject {
 public:
  explicit TDropWatch(QObject* owner);
  ~TDropWatch() override;

  QWidget* WatchControl() const { return watchControl_; }
  void SetWatchControl(QWidget* control);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  const TFilesDroppedEvent& OnFilesDropped() const { return onFilesDropped_; }
  void SetOnFilesDropped(TFilesDroppedEvent handler) { onFilesDropped_ = std::move(handler); }

  bool Attached() const { return attached_; }
  // True while the watcher is placed in a visual designer; it then never attaches.
  bool designMode = false;

 private:
  void Attach();
  void Detach();
  wl::LResult WatchWndProc(wl::Hwnd window, unsigned message, wl::WParam wParam, wl::LParam lParam);
  void ReportDrop(wl::HDrop drop);

  QWidget* watchControl_ = nullptr;  // referenced, not owned
  wl::Hwnd window_ = 0;              // the watched window while attached
  bool enabled_ = false;
  bool attached_ = false;
  wl::WindowProcPtr savedProc_;
  wl::WindowProcPtr ownProc_;  // this watcher's entry, installed into the watched window
  TFilesDroppedEvent onFilesDropped_;
};
