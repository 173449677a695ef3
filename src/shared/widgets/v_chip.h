#pragma once

#include "core/theme/app_colors.h"

#include <QAbstractButton>

#include <chrono>

class QVariantAnimation;

// The kinds of chip; every chip of the system is a toggle.
enum class VChipKind { toggle };

struct VChipColors
{
    QColor fill;
    QColor border;
    QColor foreground; // the label and the icon

    bool operator==(const VChipColors &) const = default;
};

// A choice chip (category tabs, the language switch): a pill with an optional leading icon and a
// one-line label, ink-black or accent when selected. A tap emits clicked() with a ripple clipped
// to the pill; the chip does not toggle itself, the caller sets the new selection. Changes of
// selection fade between the two looks.
class VChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds transitionDuration{200};
    static constexpr std::chrono::milliseconds rippleDuration{350};

    VChip(const QString &label, bool selected, QWidget *parent = nullptr);
    VChip(const QString &label, bool selected, const QIcon &icon, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    VChipKind kind() const { return m_kind; }
    void setKind(VChipKind kind);

    static VChipColors colorsFor(bool selected, Brightness brightness);
    // The colours drawn now, part way between the two looks while a change of selection fades.
    VChipColors currentColors() const;
    // The fade between the looks; null until the first change of selection.
    QVariantAnimation *transition() const { return m_transition; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startRipple(const QPointF &origin);

    // Kept apart from the button text, which would turn an "&" of the label into a shortcut.
    QString m_label;
    bool m_selected;
    VChipKind m_kind = VChipKind::toggle;
    VChipColors m_fadeFrom;
    QVariantAnimation *m_transition = nullptr;
    QVariantAnimation *m_ripple = nullptr;
    QPointF m_rippleOrigin;
};
