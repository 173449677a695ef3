/*
 * Draws one currency as a tappable card: the painted symbol, the texts beside it and, unless it is
 * the base, two buttons. The constructor lays everything out once from the item it is given;
 * nothing here listens to the register, so a changed currency needs a new card. Taps and presses
 * go out through the callbacks in Actions, each handing over a copy of the item kept for it.
 */
#include "features/currency/ui/widgets/currency_card.h"

#include "core/theme/app_theme.h"
#include "features/currency/ui/widgets/currency_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kTileEdge = 48;

// The symbol on its tinted square.
class SymbolTile : public QWidget
{
public:
    SymbolTile(const QString &symbol, bool base, QWidget *parent) : QWidget(parent), m_symbol(symbol), m_base(base)
    {
        setFixedSize(kTileEdge, kTileEdge);
        setObjectName(QStringLiteral("currencySymbolTile"));
        // The symbol is painted, not set as a label's text, so it is also given as the accessible
        // name for screen readers.
        setAccessibleName(symbol);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The theme is read at each paint, so a switch between light and dark shows with the next
        // repaint.
        const bool dark = AppTheme::of(this).isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_base ? (dark ? AppColors::warnSoftDark : AppColors::warnSoft)
                                   : (dark ? AppColors::accentSoftDark : AppColors::accentSoft);
        const QColor ink = m_base ? (dark ? AppColors::warnBright : AppColors::warnDeep)
                                  : (dark ? AppColors::accentBright : AppColors::accent);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(box, fill);
        QFont font = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, ink).font();
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(ink);
        // Three pixels stay free on each side: a symbol wider than 48 - 6 = 42 pixels is cut with
        // an ellipsis.
        const QString shown = painter.fontMetrics().elidedText(m_symbol, Qt::ElideRight, kTileEdge - 6);
        painter.drawText(rect(), Qt::AlignCenter, shown);
    }

private:
    QString m_symbol;
    bool m_base;
};

} // namespace

QString CurrencyCard::rateLine(const CurrencyItem &currency, const std::optional<QString> &baseCode)
{
    QString line = u"1 "_qs + currency.code + u" = "_qs + CurrencyTexts::rate(currency.exchangeRate);
    // A base whose code is empty counts as none; otherwise the line would end in a blank.
    if (baseCode && !baseCode->isEmpty())
        line += u' ' + *baseCode;
    return line;
}

CurrencyCard::CurrencyCard(const CurrencyItem &currency, const std::optional<QString> &baseCode, Actions actions,
                           QWidget *parent)
    : VCard(nullptr, parent)
{
    setObjectName(u"currencyCard:"_qs + currency.code);
    setPadding(QMargins(14, 12, 10, 12));
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolTile(currency.symbol, currency.isBase, body), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new VText(currency.code + u"  "_qs + CurrencyTexts::name(currency, parent),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), body);
    title->setObjectName(QStringLiteral("currencyTitle"));
    title->setMaxLines(1);
    title->setOverflow(Qt::ElideRight);
    texts->addWidget(title);
    if (currency.isBase) {
        auto *badge = new VStatusBadge(ResponsiveContext::localized(parent, u"Base Currency"_qs, u"العملة الأساسية"_qs),
                                       VBadgeStatus::pending, VBadgeVariant::warn, body);
        badge->setObjectName(QStringLiteral("currencyBaseBadge"));
        texts->addWidget(badge, 0, Qt::AlignLeading);
    } else {
        // Set only for a currency that is not the base, so rateText() gives null on the base's
        // card, as rateButton() and deleteButton() do.
        m_rate = new VText(rateLine(currency, baseCode), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body);
        m_rate->setThemedColor(AppColors::muted, AppColors::darkInk2);
        m_rate->setObjectName(QStringLiteral("currencyRate"));
        texts->addWidget(m_rate);
    }
    row->addLayout(texts, 1);

    if (!currency.isBase) {
        m_rateButton = new VIconButton(
            VIcons::exchange, ResponsiveContext::localized(parent, u"Update Rate"_qs, u"تحديث السعر"_qs),
            VButtonVariant::ghost, body);
        m_rateButton->setObjectName(QStringLiteral("currencyRateButton"));
        // The lambda keeps its own item and callback, because the reference passed in may point
        // into a list that is replaced while the card is up. An empty callback would throw
        // std::bad_function_call on the press.
        m_rateButton->setOnPressed([update = actions.updateRate, currency] { update(currency); });
        row->addWidget(m_rateButton, 0, Qt::AlignVCenter);
        m_deleteButton = new VIconButton(VIcons::trash, QString(), VButtonVariant::danger, body);
        m_deleteButton->setObjectName(QStringLiteral("currencyDeleteButton"));
        m_deleteButton->setOnPressed([remove = actions.remove, currency] { remove(currency); });
        row->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    }
    setChild(body);
    // Set for the base as well: editing is the one action its card offers.
    setOnTap([edit = actions.edit, currency] { edit(currency); });
}
