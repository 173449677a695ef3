/*
 * Holds a button and a spinner side by side in one layout and shows one of them at a time, with
 * the press callback and the tooltip handed to the inner button.
 */
#include "features/reports/ui/widgets/pull_from_server_button.h"

#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_spinner.h"

#include <QHBoxLayout>

QString PullFromServerButton::defaultTooltip()
{
    return u"سحب البيانات من السيرفر لمزيد من الدقة"_qs;
}

PullFromServerButton::PullFromServerButton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pullFromServerButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new VIconButton(VIcons::cloud, defaultTooltip(), VButtonVariant::ghost, this);
    m_button->setObjectName(QStringLiteral("pullFromServerAction"));
    row->addWidget(m_button, 0, Qt::AlignCenter);
    m_spinner = new VSpinner(20, this);
    m_spinner->setObjectName(QStringLiteral("pullFromServerSpinner"));
    m_spinner->hide();
    row->addWidget(m_spinner, 0, Qt::AlignCenter);
    // Keeps the room of the full button while the smaller spinner stands in for it, so the rest of
    // the bar does not shift.
    setMinimumSize(VIconButton::defaultEdge, VIconButton::defaultEdge);
}

void PullFromServerButton::setLoading(bool loading)
{
    m_loading = loading;
    // A hidden button takes no clicks, which is what stops a second press; the callback stays set
    // for when it returns.
    m_button->setVisible(!loading);
    m_spinner->setVisible(loading);
}

void PullFromServerButton::setOnPressed(std::function<void()> pressed)
{
    m_button->setOnPressed(std::move(pressed));
}

void PullFromServerButton::setTooltip(const QString &tooltip)
{
    m_button->setTooltip(tooltip);
}
