/*
 * Shows the combined figures of the partners above a notice about their shares. The constructor
 * builds the widgets with empty or zero values and hides the card; setSummary then fills them and
 * may be called again with each new summary. Colours are chosen in both places: the notice keeps
 * the one picked at construction, while the share figure, its caption and its icon are recoloured
 * on each call.
 */
#include "features/partners/ui/widgets/partner_summary_card.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PartnerSummaryCard::PartnerSummaryCard(QWidget *parent) : VCard(nullptr, parent)
{
    setObjectName(QStringLiteral("partnerSummary"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const QColor warn = AppColors::pick(AppTheme::brightnessOf(parent ? parent : this), AppColors::warn,
                                        AppColors::warnBright);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *bank = new VIconTile(44, 22, VIconTileTone::accentSoft, body);
    bank->setDsIcon(VIcons::bank);
    top->addWidget(bank);
    auto *capital = new QVBoxLayout;
    capital->setSpacing(2);
    capital->addWidget(new VText(tr(u"Total Capital"_qs, u"إجمالي رأس المال"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body));
    m_capital = new VAmountText(0, body);
    m_capital->setObjectName(QStringLiteral("partnerTotalCapital"));
    capital->addWidget(m_capital, 0, Qt::AlignLeading);
    top->addLayout(capital, 1);
    column->addLayout(top);

    // Builds one icon, caption and value group. The value label is handed back through the
    // reference, which is how m_active and m_percentage get set; the caption is handed back only
    // when a pointer is given. The icon is named after the value with "Icon" added, and setSummary
    // relies on that name to find it.
    auto figure = [body](VIconData icon, const QString &label, VText *&value, VText **caption, const QString &name) {
        auto *box = new QHBoxLayout;
        box->setSpacing(6);
        auto *glyph = new QLabel(body);
        glyph->setObjectName(name + u"Icon"_qs);
        glyph->setPixmap(VIcon::toIcon(icon, AppColors::muted).pixmap(18, 18));
        box->addWidget(glyph);
        auto *text = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
        box->addWidget(text);
        if (caption)
            *caption = text;
        value = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), body);
        value->setObjectName(name);
        box->addWidget(value);
        return box;
    };
    auto *figures = new QHBoxLayout;
    figures->setSpacing(24);
    figures->addLayout(figure(VIcons::user, tr(u"Partners"_qs, u"شركاء"_qs), m_active, nullptr, u"partnerActiveCount"_qs));
    figures->addLayout(figure(VIcons::chart, tr(u"Total %"_qs, u"إجمالي النسب"_qs), m_percentage, &m_percentageLabel,
                              u"partnerTotalPercentage"_qs));
    figures->addStretch(1);
    column->addLayout(figures);

    m_notice = new QWidget(body);
    m_notice->setObjectName(QStringLiteral("partnerShareNotice"));
    auto *notice = new QHBoxLayout(m_notice);
    notice->setContentsMargins(10, 8, 10, 8);
    notice->setSpacing(8);
    m_notice->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha of the 12% tint; the plain name() would drop it and give a solid
    // colour. The selector with the object name keeps the background off the child widgets.
    m_notice->setStyleSheet(u"QWidget#partnerShareNotice { background: %1; border-radius: 8px; }"_qs.arg(
        AppColors::withOpacity(warn, 0.12).name(QColor::HexArgb)));
    auto *alert = new QLabel(m_notice);
    alert->setPixmap(VIcon::toIcon(VIcons::alert, warn).pixmap(18, 18));
    notice->addWidget(alert);
    auto *text = new VText(tr(u"Total contribution % does not equal 100%"_qs, u"مجموع نسب المساهمة لا يساوي 100%"_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, warn), m_notice);
    text->setThemedColor(warn, warn);
    notice->addWidget(text, 1);
    column->addWidget(m_notice);

    setChild(body);
    setPadding(QMargins(16, 14, 16, 14));
    // There is nothing to show before the first summary, so the card starts hidden and setSummary
    // decides from then on.
    hide();
}

void PartnerSummaryCard::setSummary(const PartnerSummary &summary)
{
    // The test counts all partners, not the active ones: with two partners, both inactive, the
    // card is visible and shows 0 active.
    setVisible(summary.totalPartners > 0);
    m_capital->setValue(summary.totalCapital);
    m_active->setText(QString::number(summary.activePartners));
    // The text is rounded but the colour below is not taken from it: 99.96 reads as "100.0%", and
    // sharesComplete alone decides the tone.
    m_percentage->setText(QString::number(summary.totalPercentage, 'f', 1) + u'%');
    const QColor text = AppTheme::of(this).mode.text;
    const QColor warn = AppColors::pick(AppTheme::brightnessOf(this), AppColors::warn, AppColors::warnBright);
    const QColor tone = summary.sharesComplete() ? text : warn;
    // The same colour is given for both theme variants, because tone was already picked for the
    // current brightness.
    m_percentage->setThemedColor(tone, tone);
    // The caption returns to its muted colour when the shares are complete, so a warning from an
    // earlier summary does not linger.
    m_percentageLabel->setThemedColor(summary.sharesComplete() ? AppColors::muted : warn,
                                      summary.sharesComplete() ? AppColors::muted : warn);
    // The icon is a pixmap with its colour drawn in, so it has to be rendered again. It is looked
    // up by the name the constructor gave it; if the two names drift apart, the icon silently
    // keeps its old colour.
    if (auto *icon = findChild<QLabel *>(u"partnerTotalPercentageIcon"_qs))
        icon->setPixmap(VIcon::toIcon(VIcons::chart, summary.sharesComplete() ? AppColors::muted : warn).pixmap(18, 18));
    // The notice follows warnsOfShares, a separate question from sharesComplete, which colours the
    // figures.
    m_notice->setVisible(summary.warnsOfShares());
}
