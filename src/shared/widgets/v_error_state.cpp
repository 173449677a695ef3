/*
 * Lays the whole page out once in the constructor, with each child parented to the widget so that
 * it goes when the page goes. The title and the retry label are fixed from then on, while setText
 * and setOnRetry pass later changes to the label and button kept from that build.
 */
#include "shared/widgets/v_error_state.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QLabel>
#include <QVBoxLayout>

VErrorState::VErrorState(const QString &namePrefix, const QString &title, const QString &retryLabel, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    // The spare height is shared 1 to 2 with the stretch at the end: 90 spare pixels put 30 above
    // the icon and 60 below the button.
    column->addStretch(1);
    column->addWidget(new VIcon(VIcons::alert, 48, AppTheme::of(this).colorScheme.error, this), 0, Qt::AlignHCenter);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    heading->setObjectName(namePrefix + QStringLiteral("ErrorTitle"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(namePrefix + QStringLiteral("ErrorText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font());
    column->addWidget(m_text);
    m_retry = new VButton(retryLabel, VButtonVariant::outlined, VButtonSize::md, this);
    m_retry->setObjectName(namePrefix + QStringLiteral("Retry"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

void VErrorState::setText(const QString &text)
{
    m_text->setText(text);
}

void VErrorState::setOnRetry(std::function<void()> retry)
{
    m_retry->setOnPressed(std::move(retry));
}
