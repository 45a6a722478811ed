// The text rules the main window applies to paths: where the extension starts, the
// folder part, and case folding of the letters A-Z only.
#pragma once

#include <QString>

namespace path_text {

// Position, counted from 1, of the last "." anywhere in the path; 0 when none.
int LastDot(const QString& path);
// The path up to the last "." (exclusive) followed by `extension`; the extension alone
// when the path holds no ".".
QString WithExtension(const QString& path, const QString& extension);
// The three characters after the last "." (the first three when there is none), folded.
QString ExtensionKey(const QString& path);
// Everything up to and including the last "/"; empty when there is none.
QString FolderPart(const QString& path);
// Folds A-Z to a-z and leaves every other character alone.
QString LowerAscii(const QString& text);

}  // namespace path_text
