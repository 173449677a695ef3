#pragma once

#include <QString>

enum class VStatDeltaDirection { up, down };

// The change a dashboard figure carries: the text as shown (a percentage without its sign, say)
// and whether it went up or down. The figure that holds it draws it.
struct VStatDelta
{
    QString text;
    VStatDeltaDirection direction = VStatDeltaDirection::up;

    bool operator==(const VStatDelta &) const = default;
};
