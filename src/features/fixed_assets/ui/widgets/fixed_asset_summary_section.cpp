/*
 * Shows a summary as a row of tinted chips inside a scroll area whose height follows its content.
 * setSummary() throws away the old chips and builds new ones, or hides the section when the count
 * is zero. The vertical size policy is fixed, so the height comes from sizeHint(), and whatever
 * can change that hint has to call updateGeometry(): new chips, a fresh layout of the row, or a
 * new width.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_summary_section.h"

#include "core/theme/app_theme.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

// m_row has to be initialised before m_chips, which is installed on it as its layout; the member
// order in the class ensures this.
FixedAssetSummarySection::FixedAssetSummarySection(QWidget *parent)
    : QScrollArea(parent), m_row(new QWidget), m_chips(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("assetSummary"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    const int side = int(ResponsiveContext::contentPadding(parent));
    m_chips->setContentsMargins(side, 12, side, 4);
    m_chips->setSpacing(8);
    // Hands the row over to the scroll area, which owns it from here and installs itself as its
    // event filter. That is how eventFilter() gets to see the row's layout requests.
    setWidget(m_row);
    hide();
}

QWidget *FixedAssetSummarySection::chip(const QString &name, const QString &label, const QString &value,
                                        const QColor &tone, VIconData icon)
{
    auto *box = new QFrame(m_row);
    box->setObjectName(name);
    // A chip keeps its one-line width: on a narrow screen the row scrolls rather than wrapping
    // the labels into a chip too short for its figure.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Selecting by object name keeps the tinted background on this frame and off the labels inside
    // it, so each chip needs a name of its own.
    box->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 12px; }"_qs.arg(
        name, AppColors::withOpacity(tone, 0.10).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 14, 8);
    row->setSpacing(8);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(VIcon::toIcon(icon, tone).pixmap(18, 18));
    row->addWidget(glyph);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, tone), box);
    caption->setThemedColor(tone, tone);
    column->addWidget(caption);
    auto *figure = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, tone).withWeight(700), box);
    // Derived from the chip's name, so "assetBookValue" holds a figure named
    // "assetBookValueValue".
    figure->setObjectName(name + u"Value"_qs);
    figure->setThemedColor(tone, tone);
    column->addWidget(figure);
    row->addLayout(column);
    return box;
}

void FixedAssetSummarySection::setSummary(const FixedAssetSummary &summary)
{
    m_summary = summary;
    // takeAt() passes ownership of the item but not of its widget, so both are deleted. The
    // trailing stretch has no widget, and deleting null does nothing. Deleting at once means old
    // and new chips with the same names never coexist.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setVisible(summary.totalCount > 0);
    if (summary.totalCount == 0)
        return;
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const AppColorScheme &scheme = AppTheme::of(this).colorScheme;
    m_chips->addWidget(chip(u"assetTotalCount"_qs, tr(u"Total Assets"_qs, u"إجمالي الأصول"_qs),
                            QString::number(summary.totalCount), scheme.primary, VIcons::inventory));
    m_chips->addWidget(chip(u"assetBookValue"_qs, tr(u"Book Value"_qs, u"القيمة الدفترية"_qs),
                            AssetTexts::amount(summary.totalBookValue), scheme.secondary, VIcons::cash));
    m_chips->addWidget(chip(u"assetTotalDepreciation"_qs, tr(u"Total Depreciation"_qs, u"إجمالي الإهلاك"_qs),
                            AssetTexts::amount(summary.totalDepreciation), scheme.error, VIcons::arrowDown));
    m_chips->addWidget(chip(u"assetActiveCount"_qs, tr(u"Active"_qs, u"نشط"_qs), QString::number(summary.activeCount),
                            AssetTexts::tone(this, AssetStatus::active), VIcons::check));
    // Takes up the spare width, keeping the chips together at the leading edge.
    m_chips->addStretch(1);
    updateGeometry();
}

QSize FixedAssetSummarySection::sizeHint() const
{
    const QSize row = m_row->sizeHint();
    // A row 600 wide in a viewport of 400 adds the scroll bar's height, so the bar does not cover
    // the chips; a row of exactly 400 adds nothing.
    const int bar = row.width() > viewport()->width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {QScrollArea::sizeHint().width(), row.height() + bar};
}

QSize FixedAssetSummarySection::minimumSizeHint() const
{
    // Zero width lets the section become narrower than its chips and scroll, while the height may
    // not be squeezed below the hint.
    return {0, sizeHint().height()};
}

bool FixedAssetSummarySection::eventFilter(QObject *watched, QEvent *event)
{
    // New chips count in the row's height only once they are shown, after the row is laid out
    // again: the section's height follows then.
    if (watched == m_row && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FixedAssetSummarySection::resizeEvent(QResizeEvent *event)
{
    // A change of height alone asks for no new geometry, so the height change that
    // updateGeometry() itself brings about does not set off another round.
    QScrollArea::resizeEvent(event);
    // Whether the scroll bar is needed follows the width.
    if (event->oldSize().width() != width())
        updateGeometry();
}
