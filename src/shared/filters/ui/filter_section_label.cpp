/*
 * Draws a dimmed one-line caption that ends in an ellipsis when the width is too small for it.
 */
#include "shared/filters/ui/filter_section_label.h"

#include "core/theme/app_theme.h"

FilterSectionLabel::FilterSectionLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
{
    setObjectName(QStringLiteral("filterSectionLabel"));
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.onSurfaceVariant);
    setPalette(pal);
    // Lets a layout make the label narrower than its text.
    setMinimumWidth(1);
    setText(text);
}

void FilterSectionLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Cut from m_full, not from the shown text, so a wider label gets its lost letters back.
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
}
