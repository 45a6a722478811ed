// TfcStatusBar: a status bar of named panels, each with a text or hosting a control.
// Panels sit side by side at their widths; the last one takes the rest of the bar.
#pragma once

#include <QFrame>
#include <QLabel>
#include <vector>

class TStatusPanel : public QLabel {
 public:
  TStatusPanel(const QString& name, int width, QWidget* parent);
  const QString& Name() const { return name_; }
  int PanelWidth() const { return width_; }
  QWidget* Control() const { return control_; }
  void SetControl(QWidget* control) { control_ = control; }

 private:
  QString name_;
  int width_;
  QWidget* control_ = nullptr;  // hosted control, placed by its owner
};

class TfcStatusBar : public QFrame {
 public:
  explicit TfcStatusBar(QWidget* parent);
  TStatusPanel* AddPanel(const QString& name, int width);
  // The panel of that name; null when there is none.
  TStatusPanel* Panel(const QString& name) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlacePanels();
  std::vector<TStatusPanel*> panels_;
};
