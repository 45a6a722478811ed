/*
 * Receives file drops for a control by swapping its window procedure for one that forwards each
 * message to the saved procedure, then acts on drops and on the window's destruction. Attach and
 * Detach keep the window, the saved procedure and the attached flag in step.
 */
#include "ui/window/drwatch.h"

#include <QWidget>
#include <string>

TDropWatch::TDropWatch(QObject* owner) : QObject(owner) {
  ownProc_ = std::make_shared<const wl::WindowProc>(
      [this](wl::Hwnd window, unsigned message, wl::WParam wParam, wl::LParam lParam) {
        return WatchWndProc(window, message, wParam, lParam);
      });
}

// The installed procedure holds a bare pointer to this object, so it is taken out of the window
// first.
TDropWatch::~TDropWatch() {
  Detach();
  ownProc_.reset();
}

void TDropWatch::SetWatchControl(QWidget* control) {
  if (control == watchControl_) return;
  Detach();
  watchControl_ = control;
  Attach();
}

// While unattached the value is only remembered; Attach passes it on.
void TDropWatch::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (attached_) wl::DragAcceptFiles(window_, enabled_);
}

void TDropWatch::Attach() {
  if (!watchControl_ || designMode) {
    attached_ = false;
    return;
  }
  const wl::Hwnd window = wl::WindowHandle(watchControl_);
  if (!wl::IsWindow(window)) {
    attached_ = false;
    return;
  }
  window_ = window;
  savedProc_ = wl::SetWindowProc(window_, ownProc_);
  wl::DragAcceptFiles(window_, enabled_);
  attached_ = true;
}

// Harmless to repeat: after WM_DESTROY has detached, the destructor's call finds nothing to undo.
void TDropWatch::Detach() {
  if (attached_) {
    wl::DragAcceptFiles(window_, false);
    if (savedProc_) wl::SetWindowProc(window_, savedProc_);
    savedProc_.reset();
  }
  attached_ = false;
  window_ = 0;
}

wl::LResult TDropWatch::WatchWndProc(wl::Hwnd window, unsigned message, wl::WParam wParam,
                                     wl::LParam lParam) {
  // Keep the saved procedure alive across the call: Detach below lets go of it.
  const wl::WindowProcPtr previous = savedProc_;
  const wl::LResult result = wl::CallWindowProc(previous, window, message, wParam, lParam);
  if (message == wl::WM_DESTROY) Detach();
  if (message == wl::WM_DROPFILES) ReportDrop(static_cast<wl::HDrop>(wParam));
  return result;
}

void TDropWatch::ReportDrop(wl::HDrop drop) {
  const QPoint point = wl::DragQueryPoint(drop);
  const unsigned count = wl::DragQueryFile(drop, wl::kDropFileCount, nullptr, 0);
  QStringList files;
  for (unsigned index = 0; index < count; ++index) {
    // Ask for the length first so that a long path arrives whole.
    std::string path(wl::DragQueryFile(drop, index, nullptr, 0), '\0');
    // The size counts the terminator: a 10-character path gives a 10-byte string and a size of 11.
    wl::DragQueryFile(drop, index, path.data(), static_cast<unsigned>(path.size() + 1));
    files << QString::fromStdString(path);
  }
  // Release the handle even when the handler throws.
  struct Finish {
    wl::HDrop drop;
    ~Finish() { wl::DragFinish(drop); }
  } finish{drop};
  // `files` is local, so a handler must copy what it wants to keep.
  if (onFilesDropped_) onFilesDropped_(this, point.x(), point.y(), files);
}
