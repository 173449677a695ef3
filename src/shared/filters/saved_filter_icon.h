#pragma once

#include <QList>
#include <QString>

#include <optional>

// One of the icons a saved filter can wear: a glyph of the Material Icons font, kept by its code
// point in that font (the code point is what a saved filter stores).
struct SavedFilterIcon
{
    QString glyph;
    int codePoint = 0;

    // The twelve icons in the order the save sheet offers them; the first (the filter icon) is
    // what a saved filter without a known icon shows.
    static const QList<SavedFilterIcon> &presets();
    // The preset with that code point; none when there is no code point or no preset has it.
    static std::optional<SavedFilterIcon> find(std::optional<qint64> codePoint);

    bool operator==(const SavedFilterIcon &other) const = default;
};
