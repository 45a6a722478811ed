#include "ui/window/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 4, 4);
  for (int index = 0; index < items.size(); ++index) {
    auto* item = new QRadioButton(items[index], this);
    buttons_->addButton(item, index);
    column->addWidget(item);
  }
  // An exclusive group only ever switches an item on when the selection moves, so
  // this is the one place a change of selection shows up, whoever made it.
  connect(buttons_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
    if (!checked || index == itemIndex_) return;
    itemIndex_ = index;
    UpdateTabStop();
    if (OnClick) OnClick(this);
  });
  UpdateTabStop();
}

// Tab enters the group at its selected item (the first while none is); the arrow keys
// move within it.
void TRadioGroup::UpdateTabStop() {
  const int stop = itemIndex_ < 0 ? 0 : itemIndex_;
  for (QAbstractButton* item : buttons_->buttons()) {
    item->setFocusPolicy(buttons_->id(item) == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TRadioGroup::SetItemIndex(int index) {
  if (index == itemIndex_) return;
  if (QRadioButton* item = Item(index)) {
    item->setChecked(true);
    return;
  }
  // No item: clear the selection, which an exclusive group only allows when switched off.
  buttons_->setExclusive(false);
  if (QAbstractButton* checked = buttons_->checkedButton()) checked->setChecked(false);
  buttons_->setExclusive(true);
  itemIndex_ = -1;
  UpdateTabStop();
  if (OnClick) OnClick(this);
}

QRadioButton* TRadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(buttons_->button(index));
}

int TRadioGroup::ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }
