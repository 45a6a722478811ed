// A shown main window in a temporary folder, with its alert sound counted and its
// message boxes recorded instead of shown, plus helpers that type like a user.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "ui/window/craftunit.h"
#include "ui/window/edit_field.h"

struct ShownBox {
  QString text;
  QString caption;
  unsigned style;
};

// Lets test failures show texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// Replaces the field's whole text by pasting over it, as a user would. Pasting makes a
// single change, where typing would pass through every prefix of the path, some of
// which may name files that others left in the shared temporary folder.
inline void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(field, Qt::Key_Delete);
    return;
  }
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Drags `mime` onto the widget and, when the widget takes the drag, drops it there, as
// Qt delivers a drop only to the widget that accepted the drag's entry. Returns
// whether the drop was accepted.
inline bool DragAndDrop(QWidget* target, const QMimeData* mime, QPoint point) {
  QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(root_.contains(u'.')) << "the derivations need a folder without a dot";
    form.Beep = [this] { ++beeps; };
    form.ShowMessageBox = [this](wl::Hwnd, const QString& text, const QString& caption,
                                 unsigned style) {
      boxes.push_back({text, caption, style});
      return wl::IDOK;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  // Creates the file (and its folders) under the temporary folder; returns its path.
  QString MakeFile(const QString& relative, const QByteArray& content = "x") {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }
  QString MakeFolder(const QString& relative) {
    QDir().mkpath(Path(relative));
    return Path(relative);
  }
  QString Path(const QString& relative) const { return root_ + u'/' + relative; }

  QTemporaryDir dir_;
  const QString root_ = dir_.path();
  TForm1 form;
  int beeps = 0;
  std::vector<ShownBox> boxes;
};
