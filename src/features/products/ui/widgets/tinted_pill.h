#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A short label on a rounded band of its own colour at 12 %, with an optional icon before it:
// the stock and expiry marks of the product screens.
class TintedPill : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        qreal fontSize = 12;
        int weight = 600;
        qreal radius = 20;
        int paddingX = 10;
        int paddingY = 4;
        // Codes are set in the monospace face.
        bool mono = false;
    };

    TintedPill(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    void setIcon(std::optional<VIconData> icon);
    void setLook(const Look &look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font() const;

    QString m_text;
    QColor m_color;
    std::optional<VIconData> m_icon;
    Look m_look;
};
