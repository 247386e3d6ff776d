// ColorDialog_Osc_C: the colour dialog the channel grid and the line and
// point dialog share. Colours are GUI colours (0x00BBGGRR).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// The colour the user chose, starting from `initial`; nothing when cancelled.
std::optional<int32_t> Osc_Choose_Colour(int32_t initial, QWidget* parent);

// What Osc_Choose_Colour runs instead of the dialog when set (tests answer
// with it).
std::function<std::optional<int32_t>(int32_t initial)>& Osc_Colour_Dialog_Runner();

// The colour of a GUI colour value, opaque.
class QColor;
QColor Osc_Colour(int32_t gui_colour);
int32_t Osc_Gui_Colour(const QColor& c);
