// A small window layer on Qt: window handles for widgets, a replaceable procedure per
// window, delivery of WM_DESTROY and WM_DROPFILES, file-drop handles, the shell's
// "open" and a message box. Components written against a window-procedure model
// (the drop watcher, the link label) run on it unchanged.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace wl {

using Hwnd = std::uintptr_t;  // 0 names no window
using HDrop = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_DROPFILES = 0x0233;

// A window procedure. Procedures are compared by identity, so one is held by a shared
// pointer: whoever replaces a window's procedure keeps the old pointer to call on and
// to put back.
using WindowProc = std::function<LResult(Hwnd, unsigned message, WParam, LParam)>;
using WindowProcPtr = std::shared_ptr<const WindowProc>;

// The handle of the widget's window, made on first request ("the control creates its
// window"). A window starts with a procedure that answers every message with 0.
Hwnd WindowHandle(QWidget* widget);
// Whether the handle names a window that has not been destroyed.
bool IsWindow(Hwnd window);
// The widget behind a live handle; null otherwise.
QWidget* WindowWidget(Hwnd window);

WindowProcPtr GetWindowProc(Hwnd window);
// Installs `procedure` and returns the one it replaced (null for a dead handle).
WindowProcPtr SetWindowProc(Hwnd window, WindowProcPtr procedure);
LResult CallWindowProc(const WindowProcPtr& procedure, Hwnd window, unsigned message, WParam wParam,
                       LParam lParam);
// Runs the window's current procedure now.
LResult SendMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam);

// Sends WM_DESTROY and ends the handle; the widget lives on and gets a new handle when
// one is asked for. Deleting the widget does the same.
void DestroyWindow(Hwnd window);

// Registers (true) or unregisters (false) the window as a target for dropped files.
// A registered window takes file drags and refuses every other drag, so a watched
// edit field never inserts dropped text; an unregistered one refuses all drags.
void DragAcceptFiles(Hwnd window, bool accept);
bool AcceptsFiles(Hwnd window);

// Makes a drop handle as a file drop delivers it: the paths in order and the drop
// point in the window's client coordinates. Released by DragFinish.
HDrop MakeDrop(const QStringList& paths, QPoint point);
QPoint DragQueryPoint(HDrop drop);
inline constexpr unsigned kDropFileCount = 0xFFFFFFFF;
// With index kDropFileCount: the number of files. Otherwise the UTF-8 length of that
// file's path; with a buffer, copies at most size - 1 bytes of it and a terminating 0.
unsigned DragQueryFile(HDrop drop, unsigned index, char* buffer, unsigned size);
void DragFinish(HDrop drop);
// Number of drop handles not yet finished.
int OpenDropCount();

// The shell's "open": hands `file` (a web address or a local path) to the desktop.
// Returns a value above 32 on success, else an error code: 0 out of memory, 2 file
// not found, 3 folder not found, 31 no program associated.
inline constexpr int SW_SHOWNORMAL = 1;
int ShellExecute(Hwnd owner, const QString& verb, const QString& file, const QString& parameters,
                 const QString& directory, int show);

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr int IDOK = 1;
// A modal message box owned by the window (none for 0) with an OK button.
int MessageBox(Hwnd owner, const QString& text, const QString& caption, unsigned style);

}  // namespace wl
