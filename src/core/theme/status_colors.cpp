#include "core/theme/status_colors.h"

#include <array>

namespace {

using app_colors_detail::argb;

// One tint family's pill colours in each theme. The light backgrounds are opaque; the dark ones
// let the card show through (alpha 0x33).
struct Tone
{
    QColor lightBackground;
    QColor lightForeground;
    QColor darkBackground;
    QColor darkForeground;
};

enum ToneIndex { teal, red, amber, blue, purple, neutral };

constexpr std::array<Tone, 6> tones = {{
    {argb(0xFFE4F2F0), argb(0xFF0A6E62), argb(0x332E7A6F), argb(0xFF5BC4B4)}, // teal
    {argb(0xFFF5E6E1), argb(0xFFB4503B), argb(0x33A04A38), argb(0xFFDC8676)}, // red
    {argb(0xFFF6EDD4), argb(0xFFB48A14), argb(0x33A37E12), argb(0xFFDCB352)}, // amber
    {argb(0xFFE1EAF4), argb(0xFF3D6FA8), argb(0x333C6FA8), argb(0xFF7EA5D1)}, // blue
    {argb(0xFFEDE7F4), argb(0xFF6B5B8F), argb(0x336B5B8F), argb(0xFF9F91BD)}, // purple
    {argb(0xFFF3EFE9), argb(0xFF57514C), argb(0xFF2C2823), argb(0xFFBDB6AD)}, // any other accent
}};

struct Member
{
    quint32 accent;
    ToneIndex tone;
};

// The accents each family takes in: the app's own accent and status colours, and the usual
// greens, reds, ambers, blues and purples that screens pass for the same meaning, so one meaning
// always gets one pill.
constexpr Member members[] = {
    {0xFF0E8C7C, teal},  {0xFF0D9488, teal},   {0xFF10B981, teal},   {0xFF14B8A6, teal},  {0xFF16A34A, teal},
    {0xFF22C55E, teal},  {0xFFB4503B, red},    {0xFFDC2626, red},    {0xFFEF4444, red},   {0xFFB48A14, amber},
    {0xFFD97706, amber}, {0xFFF59E0B, amber},  {0xFFF97316, amber},  {0xFF3D6FA8, blue},  {0xFF3B82F6, blue},
    {0xFF6B5B8F, purple}, {0xFF8B5CF6, purple}, {0xFFEC4899, purple},
};

} // namespace

StatusColors::Pair StatusColors::resolve(const QColor &accent, Brightness brightness)
{
    const quint32 value = quint32(accent.rgba());
    ToneIndex index = neutral;
    for (const Member &member : members)
        if (member.accent == value) {
            index = member.tone;
            break;
        }
    const Tone &tone = tones[size_t(index)];
    if (brightness == Brightness::Light)
        return {tone.lightBackground, tone.lightForeground};
    return {tone.darkBackground, tone.darkForeground};
}
