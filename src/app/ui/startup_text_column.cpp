/*
 * Lays out a column of limited width inside a window and appends paragraphs to it from top to
 * bottom. The window must not have a layout yet, since the constructor installs one. The object
 * keeps plain pointers to widgets that Qt's parents own, so it can be dropped once the window is
 * built.
 */
#include "app/ui/startup_text_column.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

StartupTextColumn::StartupTextColumn(QWidget *window)
{
    auto *outer = new QHBoxLayout(window);
    outer->setContentsMargins(AppSpacing::s28, AppSpacing::s28, AppSpacing::s28, AppSpacing::s28);
    m_column = new QWidget(window);
    m_column->setMaximumWidth(maxTextWidth);
    // The column grows first, up to maxTextWidth, and the spacer gets the rest: of 1000 pixels
    // between the margins, 720 and 280.
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppSpacing::s14);
}

QLabel *StartupTextColumn::addText(const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size,
                                   int weight)
{
    auto *label = new QLabel(text, m_column);
    label->setObjectName(name);
    // Details come from the system (a path, an error text): never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setLayoutDirection(direction);
    // AlignLeading follows the label's own direction: right for Arabic, left for English.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setFont(AppTextStyle::sans(size, weight).font());
    m_layout->addWidget(label);
    return label;
}

QLabel *StartupTextColumn::addMutedText(const QString &name, const QString &text, Qt::LayoutDirection direction,
                                        qreal size, int weight)
{
    QLabel *label = addText(name, text, direction, size, weight);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppColors::muted);
    label->setPalette(pal);
    return label;
}
