/*
 * Lays out, measures and paints plain text in a given style. Text is split at newlines into
 * paragraphs, each paragraph is broken into spans by QTextLayout, and wrapLines() turns the spans
 * into the strings that paintLines() draws. Size hints, heightForWidth() and painting all work
 * from resolvedStyle(), so measured and drawn text share one font and line height. Nothing is
 * cached: a setter stores its value and asks for a new layout or repaint, and the lines are
 * computed again when needed.
 */
#include "shared/widgets/v_text.h"

#include "shared/widgets/data_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace {

// Where each line of one paragraph starts and how long it is, wrapped at `width` (no wrapping when
// `width` is not given).
constexpr qreal unboundedWidth = 1e6;

// The start and length count QChars inside the paragraph, not inside the whole text; wrapLines()
// adds the paragraph's own offset. The natural width is what the line's text takes up, not the
// width it was given.
struct LineSpan
{
    int start;
    int length;
    qreal naturalWidth;
};

// Wraps only when a width is given. The result holds at least one span, so an empty paragraph
// still takes up a line.
std::vector<LineSpan> layoutParagraph(const QString &paragraph, const QFont &font, Qt::LayoutDirection direction,
                                      std::optional<qreal> width, QTextOption::WrapMode wrap)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(width ? wrap : QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    std::vector<LineSpan> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line is only laid out once it has a width; unwrapped text gets all the room it wants.
        line.setLineWidth(width ? *width : unboundedWidth);
        spans.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    if (spans.empty())
        spans.push_back({0, 0, 0});
    return spans;
}

// A span can include the space at which its line was broken; that space should not count when the
// line is aligned.
QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

VText::VText(const QString &text, const AppTextStyle &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_base(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void VText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    restyle();
}

void VText::setTextStyle(const AppTextStyle &style)
{
    m_base = style;
    restyle();
}

void VText::setThemedColor(const QColor &light, const QColor &dark)
{
    m_themedColor = std::make_pair(light, dark);
    restyle();
}

void VText::setStyle(const VTextStyle &style)
{
    m_override = style;
    restyle();
}

void VText::setMaxLines(std::optional<int> lines)
{
    // Zero and negative limits are stored as no limit, so the rest of the class can take a stored
    // limit to be at least 1.
    m_maxLines = lines && *lines > 0 ? lines : std::nullopt;
    restyle();
}

void VText::setOverflow(Qt::TextElideMode mode)
{
    m_overflow = mode;
    restyle();
}

void VText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment moves the text inside the widget without changing its size, so a repaint is enough
    // and the layout is left alone.
    update();
}

AppTextStyle VText::resolvedStyle() const
{
    AppTextStyle style = m_base;
    const Brightness brightness = AppTheme::brightnessOf(this);
    // The pair of theme colours wins over the style's colour, and the theme's text colour steps in
    // only when the style has no valid one. The partial style is merged last so that it can
    // override either.
    if (m_themedColor)
        style.color = AppColors::pick(brightness, m_themedColor->first, m_themedColor->second);
    else if (!style.color.isValid())
        style.color = AppTheme::of(brightness).mode.text;
    return m_override.mergedOver(style);
}

QStringList VText::linesAt(qreal width) const
{
    return wrapLines(m_text, resolvedStyle().font(), layoutDirection(), width, m_maxLines, m_overflow);
}

QStringList VText::wrapLines(const QString &text, const QFont &font, Qt::LayoutDirection direction, qreal width,
                             std::optional<int> maxLines, Qt::TextElideMode overflow)
{
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList lines;
    // Where each line starts in the whole text, for the ellipsis of a cut last line.
    std::vector<qsizetype> starts;
    // Position of the current paragraph in the whole text. For "ab\ncd" the second paragraph
    // starts at 2 + 1 = 3, the 1 standing for the newline that split() removed.
    qsizetype offset = 0;
    for (const QString &paragraph : paragraphs) {
        for (const LineSpan &span : layoutParagraph(paragraph, font, direction, std::max<qreal>(width, 1),
                                                    QTextOption::WrapAtWordBoundaryOrAnywhere)) {
            lines << withoutTrailingSpace(paragraph.mid(span.start, span.length));
            starts.push_back(offset + span.start);
        }
        offset += paragraph.size() + 1;
    }
    // The limit is checked again here because this static method can be called with a limit that
    // never went through setMaxLines().
    if (!maxLines || *maxLines <= 0 || lines.size() <= *maxLines)
        return lines;

    const int keep = *maxLines;
    lines = lines.mid(0, keep);
    if (overflow != Qt::ElideNone) {
        // The last line is cut from all the text that remains, not just from its own span, which
        // fits the width and would get no ellipsis. For "one\ntwo\nthree" with two lines kept,
        // starts[1] is 4 and the rest is "two three" once newlines are spaces.
        QString rest = text.mid(starts[std::size_t(keep - 1)]);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.back() = QFontMetricsF(font).elidedText(rest, overflow, width);
    }
    return lines;
}

// Each paragraph is laid out unwrapped and the widest one counts; empty text gives 0.
qreal VText::naturalWidth(const QString &text, const QFont &font)
{
    qreal widest = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n')))
        for (const LineSpan &span : layoutParagraph(paragraph, font, Qt::LeftToRight, {}, QTextOption::NoWrap))
            widest = std::max(widest, span.naturalWidth);
    return widest;
}

void VText::paintLines(QPainter &painter, const QRectF &box, const QStringList &lines, const AppTextStyle &style,
                       Qt::Alignment horizontal, Qt::LayoutDirection direction,
                       std::optional<Qt::LayoutDirection> textDirection)
{
    // Font and pen are changed below, so the caller's painter state is saved and put back at the
    // end.
    painter.save();
    painter.setFont(style.font());
    painter.setPen(style.color);
    const qreal lineHeight = style.lineHeightPx();
    // The text reads in its own direction (a Latin name in an Arabic screen keeps its order) and
    // sits where the interface's direction puts it.
    const Qt::LayoutDirection own = textDirection.value_or(DataText::direction(lines.join(QLatin1Char(' '))));
    for (int i = 0; i < lines.size(); ++i) {
        // The font's height sits in the middle of its line box, the extra line height shared
        // evenly above and below.
        const QRectF line(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
        DataText::drawLine(painter, line, horizontal | Qt::AlignVCenter, lines[i], direction, own);
    }
    painter.restore();
}

QSize VText::sizeHint() const
{
    const int width = int(std::ceil(naturalWidth(m_text, resolvedStyle().font())));
    // Counts only the newlines in the text, since the preferred width leaves no need to wrap:
    // "a\nb" asks for two lines, or for one under a limit of 1.
    qsizetype lines = m_text.count(QLatin1Char('\n')) + 1;
    if (m_maxLines)
        lines = std::min<qsizetype>(lines, *m_maxLines);
    return {width, int(std::ceil(qreal(lines) * resolvedStyle().lineHeightPx()))};
}

QSize VText::minimumSizeHint() const
{
    const AppTextStyle style = resolvedStyle();
    const QFont font = style.font();
    qreal width = 0;
    if (m_maxLines && m_overflow != Qt::ElideNone) {
        // Text that may be cut can shrink to a lone ellipsis, but a text narrower than the
        // ellipsis needs only its own width.
        width = std::min(naturalWidth(m_text, font), QFontMetricsF(font).horizontalAdvance(QChar(0x2026)));
    } else {
        // Without a way to cut the text, the narrowest width is that of its longest word.
        for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
            for (const LineSpan &span : layoutParagraph(paragraph, font, layoutDirection(), 0, QTextOption::WordWrap))
                width = std::max(width, span.naturalWidth);
    }
    return {int(std::ceil(width)), int(std::ceil(style.lineHeightPx()))};
}

int VText::heightForWidth(int width) const
{
    // Rounded up after multiplying, so the fraction is added once: three lines of 18.5 give 55.5
    // and so 56, not 57.
    return int(std::ceil(qreal(linesAt(width).size()) * resolvedStyle().lineHeightPx()));
}

void VText::paintEvent(QPaintEvent *)
{
    const AppTextStyle style = resolvedStyle();
    const QStringList lines = linesAt(width());
    const qreal block = qreal(lines.size()) * style.lineHeightPx();

    // Top alignment keeps 0. In a widget 40 high, a block of 24 starts at 16 when aligned to the
    // bottom and at 8 when centred.
    qreal top = 0;
    if (m_alignment & Qt::AlignBottom)
        top = height() - block;
    else if (m_alignment & Qt::AlignVCenter)
        top = (height() - block) / 2;

    QPainter painter(this);
    // A direction set on the atom itself (figures told to read left to right) is kept.
    const std::optional<Qt::LayoutDirection> own =
        testAttribute(Qt::WA_SetLayoutDirection) ? std::optional(layoutDirection()) : std::nullopt;
    paintLines(painter, QRectF(0, top, width(), block), lines, style, m_alignment, layoutDirection(), own);
}

void VText::changeEvent(QEvent *event)
{
    // Colours depend on the palette and line breaking on the direction, and both are worked out
    // afresh from the current state.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        restyle();
    QWidget::changeEvent(event);
}

// Both calls are needed: the first tells the parent layout that the size hints may differ, the
// second repaints even when the size stays the same.
void VText::restyle()
{
    updateGeometry();
    update();
}
