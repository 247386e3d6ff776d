// The oscilloscope's colour dialog.
#include "Osc_Colour_Dialog.h"

#include <QColorDialog>

// A function-local static: every caller shares one runner, empty until assigned.
std::function<std::optional<int32_t>(int32_t)>& Osc_Colour_Dialog_Runner() {
  static std::function<std::optional<int32_t>(int32_t)> runner;
  return runner;
}

// Bits 0-7 are red, 8-15 green, 16-23 blue; 0x0000FF gives red, and bits above 23 are dropped.
QColor Osc_Colour(int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

int32_t Osc_Gui_Colour(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

std::optional<int32_t> Osc_Choose_Colour(int32_t initial, QWidget* parent) {
  // A set runner answers instead of the dialog.
  if (Osc_Colour_Dialog_Runner()) return Osc_Colour_Dialog_Runner()(initial);
  QColorDialog dialog(Osc_Colour(initial), parent);
  dialog.setObjectName(QStringLiteral("ColorDialog_Osc_C"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return Osc_Gui_Colour(dialog.selectedColor());
}
