#include "features/settings/ui/screens/settings_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/stock/ui/widgets/low_stock_threshold_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(AppScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    const AppLocalizations *messages = AppLocalizations::of();
    const bool english = messages ? messages->isEnglish() : !ResponsiveContext::isRtl(this);
    const auto tr = [english](const QString &en, const QString &ar) { return english ? en : ar; };
    const bool rtl = ResponsiveContext::isRtl(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Settings"_qs, u"الإعدادات"_qs), QStringLiteral("settingsBack"),
                                    QStringLiteral("settingsTitle"));
    column->addLayout(bar.row);

    VFormColumn form =
        buildFormColumn(this, QStringLiteral("settingsScroll"), QStringLiteral("settingsForm"), maxFormWidth, 8);
    const QColor primary = AppTheme::of(this).colorScheme.primary;

    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *icon = new VIcon(VIcons::print, 24, primary, entry);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new VText(tr(u"Print Settings"_qs, u"إعدادات الطباعة"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), entry);
    title->setObjectName(QStringLiteral("printSettingsEntryTitle"));
    texts->addWidget(title);
    auto *line = new VText(tr(u"Configure receipt layout, logo, and printer options"_qs,
                              u"تخصيص تصميم الإيصال والشعار وخيارات الطابعة"_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), entry);
    line->setObjectName(QStringLiteral("printSettingsEntryLine"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // The chevron points the way the page opens: away from the start edge.
    row->addWidget(new VIcon(rtl ? VIcons::chevLeft : VIcons::chevRight, 20, entry), 0, Qt::AlignVCenter);

    m_printEntry = new VCard(entry, form.form);
    m_printEntry->setObjectName(QStringLiteral("printSettingsEntry"));
    m_printEntry->setPadding(QMargins(16, 14, 16, 14));
    m_printEntry->setOnTap([this] { openPrintSettings(); });
    form.fields->addWidget(m_printEntry);
    form.fields->addWidget(new LowStockThresholdCard(scope, form.form));
    form.fields->addWidget(buildReconcileEntry(form.form));
    form.fields->addStretch(1);
    column->addWidget(form.scroll, 1);
}

void SettingsScreen::openPrintSettings()
{
    if (Router *router = Router::of(this))
        (void)router->push(printSettingsPath);
}

VCard *SettingsScreen::buildReconcileEntry(QWidget *form)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new VIcon(VIcons::exchange, 24, AppTheme::of(this).colorScheme.primary, entry), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new VText(ResponsiveContext::localized(this, u"Reconciliation"_qs, u"سجل التطابق"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), entry);
    title->setObjectName(QStringLiteral("reconcileEntryTitle"));
    texts->addWidget(title);
    auto *line = new VText(ResponsiveContext::localized(this, u"Compare your data with the server and fix the differences"_qs,
                                                        u"مقارنة بياناتك مع السيرفر + إصلاح الفروقات"_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), entry);
    line->setObjectName(QStringLiteral("reconcileEntryLine"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new VIcon(rtl ? VIcons::chevLeft : VIcons::chevRight, 20, entry), 0, Qt::AlignVCenter);

    m_reconcileEntry = new VCard(entry, form);
    m_reconcileEntry->setObjectName(QStringLiteral("reconcileEntry"));
    m_reconcileEntry->setPadding(QMargins(16, 14, 16, 14));
    m_reconcileEntry->setOnTap([this] {
        if (Router *router = Router::of(this))
            (void)router->push(reconcilePath);
    });
    return m_reconcileEntry;
}
