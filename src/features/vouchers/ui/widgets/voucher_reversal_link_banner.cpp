/*
 * Shows the voucher at the other end of a reversal link. The constructor picks the link and starts
 * a read that runs on while the widget is hidden; only when it returns are the target stored, the
 * text built and the widget made visible. Sizing, painting and clicks work from that stored state,
 * so a language or direction change rebuilds the text without another read.
 */
#include "features/vouchers/ui/widgets/voucher_reversal_link_banner.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int bannerPadX = 14;
constexpr int padY = 12;
constexpr int iconSize = 18;
constexpr int bannerGap = 10;

QColor bannerHex(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

struct BannerColors
{
    QColor background, text, border;
};

BannerColors colorsFor(VoucherReversalLinkBanner::Mode mode, Brightness b)
{
    if (mode == VoucherReversalLinkBanner::Mode::reversalOf)
        return b == Brightness::Dark ? BannerColors{bannerHex(0x431407), bannerHex(0xFDBA74), bannerHex(0x9A3412)}
                                     : BannerColors{bannerHex(0xFFF7ED), bannerHex(0x9A3412), bannerHex(0xFED7AA)};
    return b == Brightness::Dark ? BannerColors{bannerHex(0x1E293B), bannerHex(0x94A3B8), bannerHex(0x475569)}
                                 : BannerColors{bannerHex(0xF1F5F9), bannerHex(0x475569), bannerHex(0xCBD5E1)};
}

// Used for both measuring and painting, so the width asked for in sizeHint matches the text that
// is drawn.
QFont bannerFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600).font();
}
} // namespace

VoucherReversalLinkBanner::VoucherReversalLinkBanner(AppScope &scope, const Voucher &voucher, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("voucherReversalLinkBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The link to the reversed voucher is tested first, so a voucher that carries both links shows
    // only that one.
    if (voucher.reverseOfId) {
        m_mode = Mode::reversalOf;
        m_targetId = *voucher.reverseOfId;
    } else if (voucher.reversedByVoucherId) {
        m_mode = Mode::reversedBy;
        m_targetId = *voucher.reversedByVoucherId;
    }
    // Must come before load: the task starts running at once, and if the read finishes without
    // waiting, load has already shown the banner, which hiding afterwards would undo.
    setVisible(false);
    if (m_mode != Mode::none)
        load(m_targetId);
}

// The id is taken by value because the coroutine outlives the constructor call that starts it; a
// reference could dangle once the read suspends.
QCoro::Task<void> VoucherReversalLinkBanner::load(QString targetId)
{
    // Turns null if the widget is destroyed while the read is pending; it is checked after the
    // wait, before any member is touched.
    QPointer<VoucherReversalLinkBanner> self(this);
    VoucherRepository &vouchers = m_scope.service<VoucherRepository>();
    std::optional<Voucher> target;
    // The handler uses only the parameter and no member, because the widget may be gone by the
    // time the read fails.
    try {
        QCoro::Task<std::optional<Voucher>> read = vouchers.getByLink(targetId);
        target = co_await read;
    } catch (const std::exception &e) {
        // A failed read shows no banner at all.
        qWarning() << "VoucherReversalLinkBanner: could not read" << targetId << e.what();
        co_return;
    }
    if (!self)
        co_return;
    // Set before refreshText, which clears the text while this is false. A read that finds no
    // voucher also counts as loaded, and the banner then shows the shortened id.
    m_loaded = true;
    m_target = std::move(target);
    setCursor(m_target ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refreshText();
    setVisible(true);
}

void VoucherReversalLinkBanner::refreshText()
{
    // A language or direction change can arrive while the read is still pending.
    if (!m_loaded) {
        m_text.clear();
        return;
    }
    // An id "a1b2c3d4-e5f6" reads "#a1b2c3d4"; one shorter than eight characters is shown whole.
    const QString number = m_target ? m_target->voucherNumber : u'#' + m_targetId.left(8);
    const QString prefix = m_mode == Mode::reversalOf
                               ? VoucherLooks::pick(this, u"Reversal of "_qs, u"عكس "_qs)
                               : VoucherLooks::pick(this, u"Reversed by "_qs, u"تم عكسه بواسطة "_qs);
    m_text = prefix + number;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize VoucherReversalLinkBanner::sizeHint() const
{
    const QFontMetricsF fm(bannerFont());
    // Room for two icons is counted even without a chevron: 2 * 14 + 2 * (18 + 10) = 84 pixels
    // plus the text.
    const int width = int(fm.horizontalAdvance(m_text)) + 2 * bannerPadX + 2 * (iconSize + bannerGap);
    return {width, int(std::max<qreal>(fm.height(), iconSize)) + 2 * padY};
}

QSize VoucherReversalLinkBanner::minimumSizeHint() const
{
    // 84 + 40 = 124 pixels wide, whatever the text; a layout may shrink the banner this far
    // because painting elides the text.
    return {2 * bannerPadX + 2 * (iconSize + bannerGap) + 40, sizeHint().height()};
}

void VoucherReversalLinkBanner::paintEvent(QPaintEvent *)
{
    if (m_mode == Mode::none || !m_loaded)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BannerColors colors = colorsFor(m_mode, AppTheme::brightnessOf(this));
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel border inside the widget: at width 200 the path
    // runs from 0.5 to 199.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, colors.background);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(path);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(bannerPadX, padY, -bannerPadX, -padY);
    // Turns an offset from the reading edge into a left x. In a widget 300 wide, inner spans 14 to
    // 286, so offset 28 with width 100 gives 42 left to right and 286 - 28 - 100 = 158 right to
    // left.
    auto at = [&](qreal offset, qreal width) { return rtl ? inner.right() - offset - width : inner.left() + offset; };
    const qreal iconTop = inner.center().y() - iconSize / 2.0;
    VIcons::paint(painter, m_mode == Mode::reversalOf ? VIcons::edit : VIcons::clock,
                  QRectF(at(0, iconSize), iconTop, iconSize, iconSize), colors.text);
    // With inner 272 wide this leaves 244 for the text, and 216 once the chevron takes its share.
    qreal textWidth = inner.width() - iconSize - bannerGap;
    if (m_target) {
        textWidth -= iconSize + bannerGap;
        // The chevron points the way the text reads.
        VIcons::paint(painter, rtl ? VIcons::chevLeft : VIcons::chevRight,
                      QRectF(at(inner.width() - iconSize, iconSize), iconTop, iconSize, iconSize), colors.text);
    }
    const QFont font = bannerFont();
    painter.setFont(font);
    painter.setPen(colors.text);
    const QRectF textBox(at(iconSize + bannerGap, textWidth), inner.top(), textWidth, inner.height());
    const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, textWidth);
    // AlignAbsolute stops Qt from mirroring left and right itself, since the side is already
    // chosen from the direction.
    painter.drawText(
        textBox,
        int((Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter | Qt::TextSingleLine),
        shown);
}

void VoucherReversalLinkBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the banner before release opens nothing.
    if (event->button() != Qt::LeftButton || !m_target || !rect().contains(event->position().toPoint()))
        return;
    // The route takes the id of the row that was read, not m_targetId, which may hold the server's
    // id.
    if (Router *router = Router::of(this))
        (void)router->push(u"/vouchers/"_qs + m_target->id);
}

void VoucherReversalLinkBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange)
        refreshText();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
