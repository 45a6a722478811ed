// TEdit: a one-line edit field whose change event fires on every change of its text,
// by the user or by the program, and never when the text is set to the value it holds.
#pragma once

#include <QLineEdit>
#include <functional>

class TEdit : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent);

  std::function<void(QObject* Sender)> OnChange;

 private:
  QString shown_;  // the text the last change event reported
};
