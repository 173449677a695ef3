#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A small rounded label in one colour: the colour at 12 % behind it, a thin border at 30 %, bold
// small text in the colour. Built for an account type it shows the type's label and colour;
// the detail's nature mark is the same label with a text and colour of its own.
class AccountTypeBadge : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal textSize = 10;

    explicit AccountTypeBadge(const QString &type, QWidget *parent = nullptr);
    AccountTypeBadge(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    // The look, for painters that draw the badge themselves (the chart's rows).
    static QFont font(const QWidget *context);
    static QSizeF sizeFor(const QFontMetricsF &metrics, const QString &text);
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                      const QFont &font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};
