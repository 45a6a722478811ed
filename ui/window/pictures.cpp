/*
 * Draws SVG resources onto transparent pixmaps of the requested size and wraps them as icons.
 */
#include "ui/window/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QPixmap Render(const QString& resource, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap starts with undefined pixels, which would show wherever the SVG draws nothing.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

const QString kIconResource = QStringLiteral(":/icons/torixcraft.svg");

}  // namespace

QIcon Picture(const QString& name) {
  return QIcon(Render(QStringLiteral(":/icons/%1.svg").arg(name), 16));
}

QPixmap ProgramIconPixmap() { return Render(kIconResource, 32); }

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn from the vector source, so small icons are not shrunken bitmaps.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(Render(kIconResource, size));
  return icon;
}
