#pragma once

#include "core/theme/app_colors.h"

#include <QWidget>

#include <optional>

class QPainter;

// The states a document can be in, each with the look it is shown in.
enum class VBadgeStatus { pending, completed, cancelled, draft, approved, synced, failed, processing, delivered };

// The looks a badge comes in; the soft ones are translucent in the dark theme so the surface
// shows through.
enum class VBadgeVariant { def, ok, warn, danger, info, accentSolid, dangerSolid, outline };

struct VBadgeColors
{
    QColor background;
    QColor foreground;
    std::optional<QColor> border;

    bool operator==(const VBadgeColors &) const = default;
};

// A small pill naming the state of a document (draft, pending, approved ...). The label is shown
// as given, so the caller passes the word in the interface language; the status picks the
// colours unless a variant is given, which then wins. The badge is as wide as its label.
class VStatusBadge : public QWidget
{
    Q_OBJECT

public:
    VStatusBadge(const QString &label, VBadgeStatus status, std::optional<VBadgeVariant> variant = std::nullopt,
                 QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    VBadgeStatus status() const { return m_status; }
    void setStatus(VBadgeStatus status);
    std::optional<VBadgeVariant> variant() const { return m_variant; }
    void setVariant(std::optional<VBadgeVariant> variant);

    // The variant the badge is drawn in: the given one, else that of its status.
    VBadgeVariant effectiveVariant() const { return m_variant.value_or(variantFromStatus(m_status)); }
    // Its colours in the theme it is shown in now.
    VBadgeColors colors() const;

    static VBadgeVariant variantFromStatus(VBadgeStatus status);
    static VBadgeColors resolveColors(VBadgeVariant variant, Brightness brightness);
    // The size of a badge with this label and these colours, and the badge itself drawn into
    // `box`, for painted rows that show one without a widget.
    static QSize sizeFor(const QString &label, const VBadgeColors &colors);
    static void paint(QPainter &painter, const QRectF &box, const QString &label, const VBadgeColors &colors,
                      Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed();
    qreal borderWidth() const;

    QString m_label;
    VBadgeStatus m_status;
    std::optional<VBadgeVariant> m_variant;
};
