// TSurfaceStrip: the preview's "Surface" strip, a row of fields asking for a slab of
// the crystal shown: the face (H,K,L or H,K,I,L), the layers, the repeat NX x NY and
// the termination, with a line that says what the slab is or why there is none. An
// empty face turns it off. A change tells the window once the typing pauses.
#pragma once

#include <QWidget>
#include <functional>

#include "ui/preview/surface_slab.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

class TSurfaceStrip : public QWidget {
 public:
  explicit TSurfaceStrip(QWidget* parent = nullptr);

  QLineEdit* edtFace;
  QSpinBox* spnLayers;  // 0 shows "period": the planes of one period
  QSpinBox* spnRepeatX;
  QSpinBox* spnRepeatY;
  QSpinBox* spnTermination;
  QLabel* lblSurface;

  bool IsOn() const { return !preview::IsOff(Fields()); }
  preview::SurfaceFields Fields() const;
  // Empties the face, which turns the strip off.
  void Clear();
  void ShowSummary(const QString& text);
  QString StatusText() const;

  // Called once the fields have stayed unchanged for kSettleMilliseconds.
  std::function<void()> OnChanged;
  static constexpr int kSettleMilliseconds = 300;

 private:
  void FieldChanged();

  QTimer* settle_;
};
