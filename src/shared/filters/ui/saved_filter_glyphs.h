#pragma once

#include "shared/filters/saved_filter_icon.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QList>

class QWidget;

// How the saved-filter views draw a preset: our icon set stands in for the font glyph a preset
// stores, and the colours the save sheet offers.
namespace SavedFilterGlyphs {
VIconData iconFor(const SavedFilterIcon &icon);
// The colours the save sheet offers, in order.
const QList<QColor> &presetColors();
// The preset's colour, or the theme's primary colour when it has none.
QColor displayColor(const std::optional<QColor> &color, const QWidget *widget);
} // namespace SavedFilterGlyphs
