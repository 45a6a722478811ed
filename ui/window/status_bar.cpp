/*
 * Lays out named panels from left to right. Adding a panel or resizing the bar runs PlacePanels,
 * which recomputes every geometry from the stored widths.
 */
#include "ui/window/status_bar.h"

namespace {
constexpr int kPanelGap = 2;
}

TStatusPanel::TStatusPanel(const QString& name, int width, QWidget* parent)
    : QLabel(parent), name_(name), width_(width) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setIndent(2);
}

TfcStatusBar::TfcStatusBar(QWidget* parent) : QFrame(parent) {}

TStatusPanel* TfcStatusBar::AddPanel(const QString& name, int width) {
  auto* panel = new TStatusPanel(name, width, this);
  // The bar is the panel's Qt parent and deletes it; the vector only records the order.
  panels_.push_back(panel);
  // The panel that was last until now has to shrink back to its own width.
  PlacePanels();
  return panel;
}

TStatusPanel* TfcStatusBar::Panel(const QString& name) const {
  for (TStatusPanel* panel : panels_) {
    if (panel->Name() == name) return panel;
  }
  return nullptr;
}

void TfcStatusBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  PlacePanels();
}

void TfcStatusBar::PlacePanels() {
  int left = 0;
  for (std::size_t index = 0; index < panels_.size(); ++index) {
    TStatusPanel* panel = panels_[index];
    const bool last = index + 1 == panels_.size();
    // In a bar 300 wide, a first panel of 100 puts the second at 102, where it gets 198.
    const int width = last ? std::max(0, this->width() - left) : panel->PanelWidth();
    panel->setGeometry(left, kPanelGap, width, std::max(0, height() - kPanelGap));
    left += width + kPanelGap;
  }
}
