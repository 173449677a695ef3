/*
 * Shows a centred title and message, each held in English and Arabic. The constructor creates the
 * labels and the layout, then fills them through retranslate(), which changeEvent() runs again
 * when the layout direction changes. title() and message() read the labels themselves, so they
 * return what is on screen. setTopRow() reworks the margins so that a bar can span the full width.
 */
#include "core/router/route_message_page.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

RouteMessagePage::RouteMessagePage(Text title, Text message, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_message(std::move(message)), m_titleLabel(new QLabel(this)),
      m_messageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("routeMessagePage"));
    m_titleLabel->setObjectName(QStringLiteral("routeMessageTitle"));
    m_messageLabel->setObjectName(QStringLiteral("routeMessageText"));
    for (QLabel *label : {m_titleLabel, m_messageLabel}) {
        // Titles may carry a path or a screen name typed by whoever navigated.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    m_titleLabel->setFont(AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}).font());
    m_messageLabel->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).font());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(AppSpacing::s24, AppSpacing::s24, AppSpacing::s24, AppSpacing::s24);
    m_layout->setSpacing(AppSpacing::s8);
    // Equal stretches above and below hold the text at the middle of the free height.
    m_layout->addStretch(1);
    m_layout->addWidget(m_titleLabel);
    m_layout->addWidget(m_messageLabel);
    m_layout->addStretch(1);
    retranslate();
}

QString RouteMessagePage::title() const
{
    return m_titleLabel->text();
}

QString RouteMessagePage::message() const
{
    return m_messageLabel->text();
}

void RouteMessagePage::setTopRow(QLayout *row)
{
    // The row keeps to the page's edges; the text stays within its margins.
    m_layout->setContentsMargins(0, 0, 0, AppSpacing::s24);
    // Index 0 places the row above the first stretch, so the text stays centred in the space left
    // below it. The layout takes ownership of the row.
    m_layout->insertLayout(0, row);
    for (QLabel *label : {m_titleLabel, m_messageLabel})
        label->setContentsMargins(AppSpacing::s24, 0, AppSpacing::s24, 0);
}

void RouteMessagePage::changeEvent(QEvent *event)
{
    // The text follows the layout direction, which every language switch changes.
    if (event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Needs both labels to exist, so the constructor calls it last.
void RouteMessagePage::retranslate()
{
    m_titleLabel->setText(ResponsiveContext::localized(this, m_title.english, m_title.arabic));
    m_messageLabel->setText(ResponsiveContext::localized(this, m_message.english, m_message.arabic));
}
