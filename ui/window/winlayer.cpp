/*
 * Keeps a process-wide registry that ties widgets to numeric handles and procedures. WindowHandle
 * enters a widget and puts the event filter on it; from then on a file drop on a window that
 * accepts files is stored under a drop handle and sent to the window's current procedure as
 * WM_DROPFILES. The procedure reads the paths with DragQueryFile and releases them with
 * DragFinish. A window ends through DestroyWindow or the deletion of its widget, and both send
 * WM_DESTROY before the handle is forgotten.
 */
#include "ui/window/winlayer.h"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace wl {
namespace {

struct Window {
  QWidget* widget = nullptr;  // null once the widget is being deleted
  WindowProcPtr procedure;
  bool acceptsFiles = false;
  bool widgetAcceptedDrops = false;  // the widget's own setting, given back on unregistering
  QMetaObject::Connection destroyedConnection;
};

struct Drop {
  std::vector<std::string> paths;  // UTF-8
  QPoint point;
};

// Turns Qt's drag and drop events on registered windows into WM_DROPFILES.
class DropBridge : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The windows map holds the records and handles is the reverse lookup. Both must change together:
// a stale entry in handles would give a new widget at the same address a dead handle.
struct Registry {
  std::unordered_map<Hwnd, Window> windows;
  std::unordered_map<const QWidget*, Hwnd> handles;
  std::unordered_map<HDrop, Drop> drops;
  Hwnd nextHandle = 0x100;
  HDrop nextDrop = 0x10;
  DropBridge* bridge = new DropBridge;  // lives as long as the process, like the OS
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

// The pointer survives the adding of other windows, because unordered_map does not move its
// elements, but not a Forget of this one.
Window* Find(Hwnd window) {
  auto found = Reg().windows.find(window);
  return found == Reg().windows.end() ? nullptr : &found->second;
}

Hwnd HandleOf(const QWidget* widget) {
  auto found = Reg().handles.find(widget);
  return found == Reg().handles.end() ? 0 : found->second;
}

const WindowProcPtr& DefaultProcedure() {
  static const WindowProcPtr procedure = std::make_shared<const WindowProc>(
      [](Hwnd, unsigned, WParam, LParam) -> LResult { return 0; });
  return procedure;
}

// Ends a handle after its window has been told by WM_DESTROY.
void Forget(Hwnd window) {
  Window* record = Find(window);
  if (!record) return;
  // A null widget means deletion is under way: the reverse entry is already erased and there are
  // no widget settings left to restore.
  if (record->widget) {
    QObject::disconnect(record->destroyedConnection);
    record->widget->removeEventFilter(Reg().bridge);
    record->widget->setAcceptDrops(record->widgetAcceptedDrops);
    Reg().handles.erase(record->widget);
  }
  Reg().windows.erase(window);
}

// Web links are skipped, so an empty result means that the drag carries no local file.
QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << QDir::toNativeSeparators(url.toLocalFile());
  }
  return paths;
}

bool DropBridge::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // The filter is installed on widgets only, by WindowHandle, which makes this cast valid.
  const Hwnd window = HandleOf(static_cast<QWidget*>(watched));
  const Window* record = Find(window);
  if (!record) return false;
  // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves all three
  // types.
  auto* drag = static_cast<QDropEvent*>(event);
  const QStringList paths = LocalFiles(drag->mimeData());
  if (!record->acceptsFiles) {
    if (paths.isEmpty()) return false;  // not a file drag: the widget's own business
    drag->ignore();
    return true;
  }
  if (paths.isEmpty()) {  // a registered window takes files only
    drag->ignore();
    return true;
  }
  // Enter and move events need accepting too, since Qt delivers no drop to a widget that refused
  // the drag.
  drag->acceptProposedAction();
  if (type == QEvent::Drop) {
    const HDrop drop = MakeDrop(paths, drag->position().toPoint());
    SendMessage(window, WM_DROPFILES, drop, 0);
  }
  return true;
}

}  // namespace

Hwnd WindowHandle(QWidget* widget) {
  if (!widget) return 0;
  if (const Hwnd existing = HandleOf(widget)) return existing;
  Registry& reg = Reg();
  const Hwnd window = reg.nextHandle;
  // Handles only count up, 0x100, 0x104 and so on, so an old handle does not come to name a newer
  // window.
  reg.nextHandle += 4;
  Window record;
  record.widget = widget;
  record.procedure = DefaultProcedure();
  // Has to be read before DragAcceptFiles can change the setting, because Forget puts this value
  // back.
  record.widgetAcceptedDrops = widget->acceptDrops();
  // A deleted widget takes its window with it. The widget part is gone by the time
  // QObject::destroyed is sent, so the record forgets it before WM_DESTROY goes out.
  record.destroyedConnection = QObject::connect(widget, &QObject::destroyed, [window] {
    if (Window* dying = Find(window)) {
      // The pointer serves only as a map key here; the widget behind it must no longer be used.
      Reg().handles.erase(dying->widget);
      dying->widget = nullptr;
    }
    // The handle is still live while the procedure runs, but WindowWidget already returns null for
    // it.
    SendMessage(window, WM_DESTROY, 0, 0);
    Forget(window);
  });
  reg.windows.emplace(window, std::move(record));
  reg.handles.emplace(widget, window);
  widget->installEventFilter(reg.bridge);
  return window;
}

bool IsWindow(Hwnd window) { return Find(window) != nullptr; }

QWidget* WindowWidget(Hwnd window) {
  const Window* record = Find(window);
  return record ? record->widget : nullptr;
}

WindowProcPtr GetWindowProc(Hwnd window) {
  const Window* record = Find(window);
  return record ? record->procedure : nullptr;
}

WindowProcPtr SetWindowProc(Hwnd window, WindowProcPtr procedure) {
  Window* record = Find(window);
  if (!record) return nullptr;
  // After the swap the parameter holds the previous procedure, which goes back to the caller.
  std::swap(record->procedure, procedure);
  return procedure;
}

LResult CallWindowProc(const WindowProcPtr& procedure, Hwnd window, unsigned message, WParam wParam,
                       LParam lParam) {
  // A null pointer and an empty function both count as answering 0.
  return procedure && *procedure ? (*procedure)(window, message, wParam, lParam) : 0;
}

LResult SendMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam) {
  // A procedure may replace itself or end its window while it runs; without this copy that could
  // free the function being executed.
  const WindowProcPtr procedure = GetWindowProc(window);  // kept alive for the call
  return CallWindowProc(procedure, window, message, wParam, lParam);
}

void DestroyWindow(Hwnd window) {
  if (!IsWindow(window)) return;
  // Sent before Forget, so the procedure can still reach the widget and its own registration
  // through the handle.
  SendMessage(window, WM_DESTROY, 0, 0);
  Forget(window);
}

void DragAcceptFiles(Hwnd window, bool accept) {
  Window* record = Find(window);
  if (!record) return;
  record->acceptsFiles = accept;
  if (record->widget) record->widget->setAcceptDrops(accept || record->widgetAcceptedDrops);
}

bool AcceptsFiles(Hwnd window) {
  const Window* record = Find(window);
  return record && record->acceptsFiles;
}

HDrop MakeDrop(const QStringList& paths, QPoint point) {
  Drop drop;
  drop.point = point;
  for (const QString& path : paths) drop.paths.push_back(path.toStdString());
  const HDrop handle = Reg().nextDrop;
  Reg().nextDrop += 4;
  Reg().drops.emplace(handle, std::move(drop));
  return handle;
}

QPoint DragQueryPoint(HDrop drop) {
  auto found = Reg().drops.find(drop);
  return found == Reg().drops.end() ? QPoint() : found->second.point;
}

// Returns the full length without the terminating 0, even when the copy is cut short, so a caller
// needs a buffer of that length plus 1. For the 8-byte path "/a/b.xyz" and size 5 it copies "/a/b"
// and a 0, and returns 8. The cut counts bytes and can fall inside a UTF-8 character.
unsigned DragQueryFile(HDrop drop, unsigned index, char* buffer, unsigned size) {
  auto found = Reg().drops.find(drop);
  if (found == Reg().drops.end()) return 0;
  const std::vector<std::string>& paths = found->second.paths;
  // Must come before the range check, which would reject this value as an index.
  if (index == kDropFileCount) return static_cast<unsigned>(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& path = paths[index];
  if (buffer && size > 0) {
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<unsigned>(path.size());
}

void DragFinish(HDrop drop) { Reg().drops.erase(drop); }

int OpenDropCount() { return static_cast<int>(Reg().drops.size()); }

int ShellExecute(Hwnd, const QString& verb, const QString& file, const QString&, const QString&,
                 int) {
  constexpr int kOpened = 42, kOutOfMemory = 0, kFileNotFound = 2, kPathNotFound = 3,
                kNoAssociation = 31;
  if (verb != QLatin1String("open")) return kNoAssociation;
  if (file.isEmpty()) return kFileNotFound;
  try {
    // Text without a scheme, such as "notes.txt", is taken as a file in the current directory and
    // not as a host name.
    const QUrl url = QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid()) return kFileNotFound;
    if (url.isLocalFile()) {
      const QFileInfo info(url.toLocalFile());
      // A missing file in an existing folder gives 2; if the folder is missing as well, the result
      // is 3.
      if (!info.exists()) return info.dir().exists() ? kFileNotFound : kPathNotFound;
    }
    return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int MessageBox(Hwnd owner, const QString& text, const QString& caption, unsigned style) {
  // Only bits 4 to 7 of the style choose the icon; the other bits have no effect here.
  const QMessageBox::Icon icon =
      (style & 0xF0) == MB_ICONSTOP ? QMessageBox::Critical : QMessageBox::NoIcon;
  // For owner 0 or a dead handle WindowWidget gives null, and the box opens without a parent.
  QMessageBox box(icon, caption, text, QMessageBox::Ok, WindowWidget(owner));
  // Blocks in a nested event loop until the box closes; however it is closed, the answer is IDOK.
  box.exec();
  return IDOK;
}

}  // namespace wl
