/*
 * Works on the path as plain text and never touches the file system. The other lookups of the
 * extension build on LastDot.
 */
#include "ui/window/path_text.h"

namespace path_text {

int LastDot(const QString& path) { return static_cast<int>(path.lastIndexOf(u'.')) + 1; }

QString WithExtension(const QString& path, const QString& extension) {
  const int dot = LastDot(path);
  // For "a.xyz" LastDot gives 2, so left(1) keeps "a".
  return (dot == 0 ? QString() : path.left(dot - 1)) + extension;
}

// LastDot counts from 1, so its result is also the zero-based index just after the dot.
QString ExtensionKey(const QString& path) { return LowerAscii(path.mid(LastDot(path), 3)); }

QString FolderPart(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

QString LowerAscii(const QString& text) {
  QString folded = text;
  for (QChar& c : folded) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return folded;
}

}  // namespace path_text
