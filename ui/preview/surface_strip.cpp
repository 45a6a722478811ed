/*
 * Lays out the surface fields with a text line below them and reports edits after a pause. A
 * changed value, whether typed or set by Clear, reaches FieldChanged, which restarts one
 * single-shot timer; when that runs out, OnChanged is called and its receiver can read the values
 * through Fields. The strip checks nothing beyond the spin boxes' ranges. The answer comes back
 * through ShowSummary.
 */
#include "ui/preview/surface_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These bound only what can be entered. A repeat of 1000 x 1000 is already a million cells, so
// kMostSlabAtoms is usually the limit met first.
constexpr int kMostLayers = 100000;
constexpr int kMostRepeat = 1000;
constexpr int kMostTermination = 1000;

QSpinBox* MakeSpinBox(QWidget* parent, int least, int most, const QString& tip) {
  auto* box = new QSpinBox(parent);
  box->setRange(least, most);
  box->setToolTip(tip);
  // With tracking on, valueChanged comes with each typed digit instead of waiting for Enter or
  // loss of focus, so typing restarts the timer.
  box->setKeyboardTracking(true);
  return box;
}

}  // namespace

TSurfaceStrip::TSurfaceStrip(QWidget* parent) : QWidget(parent) {
  edtFace = new QLineEdit(this);
  edtFace->setPlaceholderText(QStringLiteral("H,K,L"));
  // Wide enough for four indices of two digits with signs, measured in the field's own font.
  edtFace->setMinimumWidth(
      edtFace->fontMetrics().horizontalAdvance(QStringLiteral("-10,-10,20,-10")));
  edtFace->setToolTip(QStringLiteral(
      "The face on top, as Miller indices of the crystal's conventional cell (1,1,1), or "
      "Miller-Bravais indices for hexagonal axes (0,0,0,1); empty shows the file as it is"));
  spnLayers = MakeSpinBox(this, 0, kMostLayers,
                          QStringLiteral("Whole planes from the top; \"period\": the planes until "
                                         "the stacking repeats"));
  // Qt shows this text in place of the box's minimum, so it depends on the range starting at 0.
  spnLayers->setSpecialValueText(QStringLiteral("period"));
  spnRepeatX = MakeSpinBox(this, 1, kMostRepeat, QStringLiteral("Cells along x"));
  spnRepeatY = MakeSpinBox(this, 1, kMostRepeat, QStringLiteral("Cells along y"));
  spnTermination = MakeSpinBox(
      this, 1, kMostTermination,
      QStringLiteral("Which plane of one period is on top, counted from the default top"));
  lblSurface = new QLabel(this);
  lblSurface->setWordWrap(true);
  lblSurface->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* fields = new QHBoxLayout;
  fields->setContentsMargins(0, 0, 0, 0);
  fields->addWidget(new QLabel(QStringLiteral("Surface"), this));
  fields->addWidget(edtFace, 1);
  fields->addWidget(new QLabel(QStringLiteral("Layers"), this));
  fields->addWidget(spnLayers);
  fields->addWidget(new QLabel(QStringLiteral("Repeat"), this));
  fields->addWidget(spnRepeatX);
  fields->addWidget(new QLabel(QStringLiteral("x"), this));
  fields->addWidget(spnRepeatY);
  fields->addWidget(new QLabel(QStringLiteral("Termination"), this));
  fields->addWidget(spnTermination);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(fields);
  layout->addWidget(lblSurface);

  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMilliseconds);
  // Edits at 0, 200 and 400 ms give one call, at about 700 ms.
  connect(settle_, &QTimer::timeout, this, [this] {
    if (OnChanged) OnChanged();
  });
  // Connected only now, so that the setup above, where setRange lifts values from 0 to 1, does not
  // start the timer.
  connect(edtFace, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
  for (QSpinBox* box : {spnLayers, spnRepeatX, spnRepeatY, spnTermination}) {
    connect(box, &QSpinBox::valueChanged, this, [this] { FieldChanged(); });
  }
}

preview::SurfaceFields TSurfaceStrip::Fields() const {
  preview::SurfaceFields fields;
  fields.face = edtFace->text().toStdString();
  fields.layers = spnLayers->value();
  fields.repeatX = spnRepeatX->value();
  fields.repeatY = spnRepeatY->value();
  fields.termination = spnTermination->value();
  return fields;
}

// The other fields keep their values. OnChanged follows after the usual wait, but not if the face
// was empty already, as textChanged is then not sent.
void TSurfaceStrip::Clear() { edtFace->clear(); }

void TSurfaceStrip::ShowSummary(const QString& text) {
  lblSurface->setText(text);
  lblSurface->setVisible(!text.isEmpty());
}

QString TSurfaceStrip::StatusText() const { return lblSurface->text(); }

// Each keystroke restarts the wait, so a face typed digit by digit is built once.
void TSurfaceStrip::FieldChanged() { settle_->start(); }
