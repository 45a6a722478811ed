/*
 * Relays textChanged to OnChange, storing the text first so nested changes compare against it.
 */
#include "ui/window/edit_field.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text == shown_) return;
    shown_ = text;
    if (OnChange) OnChange(this);
  });
}
