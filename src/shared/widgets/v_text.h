#pragma once

#include "shared/widgets/v_text_style.h"

#include <QWidget>

class QPainter;

#include <optional>
#include <utility>

// A short piece of plain text in one of the design system's text styles: the style's line height
// spaces the lines, the text wraps at word boundaries when the width runs short, and with a line
// limit the last line is cut with an ellipsis or clipped. Text is never read as markup.
//
// Its colour is that of the style; a pair of theme colours, when given, follows the brightness
// instead; with neither, the theme's main text colour. A partial style (setStyle) is laid over
// all of that last.
class VText : public QWidget
{
    Q_OBJECT

public:
    VText(const QString &text, const AppTextStyle &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    void setTextStyle(const AppTextStyle &style);
    // The light-theme and the dark-theme colour of the text.
    void setThemedColor(const QColor &light, const QColor &dark);
    VTextStyle style() const { return m_override; }
    void setStyle(const VTextStyle &style);

    std::optional<int> maxLines() const { return m_maxLines; }
    void setMaxLines(std::optional<int> lines);
    // Qt::ElideNone clips what does not fit; any other mode cuts the last line with an ellipsis.
    Qt::TextElideMode overflow() const { return m_overflow; }
    void setOverflow(Qt::TextElideMode mode);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The style the text is drawn in now, colour included.
    AppTextStyle resolvedStyle() const;
    // The lines the text takes at this width, after the line limit and the ellipsis.
    QStringList linesAt(qreal width) const;

    // The same for any text and font, for components that draw text among other shapes.
    static QStringList wrapLines(const QString &text, const QFont &font, Qt::LayoutDirection direction, qreal width,
                                 std::optional<int> maxLines = std::nullopt,
                                 Qt::TextElideMode overflow = Qt::ElideRight);
    // The width of the text's widest paragraph on one line.
    static qreal naturalWidth(const QString &text, const QFont &font);
    // Draws lines from wrapLines one below the other, `lineHeight` apart, from the top of `box`,
    // placed by the interface's `direction`. The text reads in its own direction (that of its first
    // strong character) unless `textDirection` is given.
    static void paintLines(QPainter &painter, const QRectF &box, const QStringList &lines, const AppTextStyle &style,
                           Qt::Alignment horizontal, Qt::LayoutDirection direction,
                           std::optional<Qt::LayoutDirection> textDirection = std::nullopt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_text;
    AppTextStyle m_base;
    std::optional<std::pair<QColor, QColor>> m_themedColor;
    VTextStyle m_override;
    std::optional<int> m_maxLines;
    Qt::TextElideMode m_overflow = Qt::ElideRight;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};
