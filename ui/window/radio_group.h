// TRadioGroup: a framed column of radio items with ItemIndex (-1 for none) and a click
// event that fires on every change of the selected item, by the user or by the
// program, and never when the item already selected is selected again.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int ItemCount() const;

  std::function<void(QObject* Sender)> OnClick;

 private:
  void UpdateTabStop();
  QButtonGroup* buttons_;
  int itemIndex_ = -1;
};
