/*
 * Lets the cashier pick a variant in a sheet and hands the choice back through a coroutine. The
 * sheet builds its loading, empty and list pages first, then starts the read, and switches page
 * when the read ends. Rows in stock carry a callback that stores the choice in the sheet and
 * closes it; the waiting function takes the stored value at that point. Each row measures and
 * paints itself and gets its own picture. Reads and picture loads can outlast their widget, so
 * both coroutines check a QPointer before touching members again.
 */
#include "features/pos/ui/widgets/variant_selection_dialog.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/pos/ui/widgets/till_glyph.h"
#include "features/products/data/product_variant_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A line drawing of the till's set in a fixed box, in a colour of the theme.
class GlyphView : public QWidget
{
public:
    // The colour comes from a function called on each paint, so the glyph follows the theme in
    // force at that moment.
    GlyphView(TillGlyph::Kind kind, int edge, std::function<QColor(const QWidget *)> color, QWidget *parent)
        : QWidget(parent), m_kind(kind), m_color(std::move(color))
    {
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TillGlyph::paint(painter, m_kind, QRectF(rect()), m_color(this));
    }

private:
    TillGlyph::Kind m_kind;
    std::function<QColor(const QWidget *)> m_color;
};

QColor hintColor(const QWidget *widget)
{
    return AppTheme::of(widget).inputHint;
}

QColor primaryColor(const QWidget *widget)
{
    return AppTheme::of(widget).colorScheme.primary;
}

// The name, small and code styles are used both by textHeight() and by paintEvent(). Changing a
// style here keeps the measured height and the drawn lines in step.
AppTextStyle variantNameStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600);
}

AppTextStyle smallStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {});
}

AppTextStyle codeStyle()
{
    return AppTextStyle::mono(11, 400).withLineHeight(1.5);
}

AppTextStyle priceStyle()
{
    return AppTextStyle::sans(15, 700).withLineHeight(1.3);
}

// Used both to size the pill and to find its content box; the two must agree or the label no
// longer fits its pill.
constexpr qreal pillPaddingX = 8;
constexpr qreal pillPaddingY = 2;

AppTextStyle pillStyle()
{
    return AppTextStyle::sans(11, 600).withLineHeight(1.2);
}
} // namespace

// The product is taken by value so that the coroutine's frame owns a copy while it is suspended. A
// null context returns nothing without opening a sheet.
QCoro::Task<std::optional<ProductVariant>> showVariantSelectionDialog(QWidget *context, AppScope &scope,
                                                                      Product product)
{
    if (!context)
        co_return std::nullopt;
    auto *sheet = new VariantSelectionSheet(scope, product);
    VSheet::open(context, sheet, VariantSelectionSheet::heightFraction);
    // The choice is read from the sheet as it closes. It is empty unless choose() ran first, so
    // every other way of closing gives nothing.
    auto closed = untilSheetClosed<VariantSelectionSheet, std::optional<ProductVariant>>(
        sheet, [](const VariantSelectionSheet &content) { return content.chosen(); });
    co_return co_await closed;
}

VariantSelectionSheet::VariantSelectionSheet(AppScope &scope, const Product &product, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_pages(new QStackedLayout), m_scroll(new QScrollArea(this)),
      m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("variantSelectionSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 12);
    header->setSpacing(12);
    header->addWidget(new GlyphView(TillGlyph::Kind::layers, 24, primaryColor, this), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name =
        new VText(product.name, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), this);
    name->setObjectName(QStringLiteral("variantSheetTitle"));
    name->setMaxLines(2);
    titles->addWidget(name);
    auto *subtitle = new VText(u"اختر متغير / Select Variant"_qs, smallStyle(), this);
    subtitle->setObjectName(QStringLiteral("variantSheetSubtitle"));
    subtitle->setThemedColor(AppTheme::of(Brightness::Light).inputHint, AppTheme::of(Brightness::Dark).inputHint);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new VIconButton(VIcons::close, ResponsiveContext::localized(this, u"Close"_qs, u"إغلاق"_qs),
                                  VButtonVariant::ghost, this);
    close->setObjectName(QStringLiteral("variantSheetClose"));
    // Closes without setting m_chosen, which the caller sees as no choice.
    close->setOnPressed([this] { VSheet::closeHolding(this); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("variantSheetDivider"));
    divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(this).mode.border.name()));
    column->addWidget(divider);

    // Loading, empty (also when the read failed), or the rows.
    auto *loading = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 24, 0, 24);
    auto *spinner = new TillSpinner(28, 3, loading);
    spinner->setObjectName(QStringLiteral("variantSheetLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);

    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("variantSheetEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(16, 24, 16, 24);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(new GlyphView(TillGlyph::Kind::layersOff, 48, hintColor, empty), 0, Qt::AlignHCenter);
    auto *none =
        new VText(u"لا توجد متغيرات / No variants"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), empty);
    none->setThemedColor(AppTheme::of(Brightness::Light).inputHint, AppTheme::of(Brightness::Dark).inputHint);
    none->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(none);

    // Created without a parent because setWidget() below hands it to the scroll area.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("variantSheetList"));
    list->setAutoFillBackground(false);
    m_rows->setContentsMargins(16, 12, 16, 8);
    m_rows->setSpacing(rowGap);
    list->setLayout(m_rows);
    m_scroll->setObjectName(QStringLiteral("variantSheetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(list);
    m_scroll->viewport()->setAutoFillBackground(false);

    // The order fixes the indexes used by showVariants(): 0 loading, 1 empty, 2 rows. The first
    // page added is the current one, so the spinner shows until the read ends.
    m_pages->addWidget(loading);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_scroll);
    column->addLayout(m_pages, 1);
    // Room above the window's bottom edge.
    column->addSpacing(8);

    // Comes last because a QCoro task runs at once up to its first suspension; if the read
    // finishes without suspending, showVariants() needs the pages already in place. The dropped
    // task does not stop the coroutine.
    load(product.id);
}

// The id is a copy, since the constructor's product may be gone by the time the read resumes. A
// read that throws a std::exception continues with an empty list and so reaches the empty page.
QCoro::Task<void> VariantSelectionSheet::load(QString productId)
{
    QPointer<VariantSelectionSheet> self(this);
    std::vector<ProductVariant> variants;
    try {
        auto reading = m_scope.service<ProductVariantRepository>().getByProduct(productId);
        variants = co_await reading;
    } catch (const std::exception &e) {
        // The cashier can only close the sheet; the reason goes to the log.
        qWarning().noquote() << u"POS: variant list read failed: "_qs + QString::fromUtf8(e.what());
        variants.clear();
    }
    // The sheet may have been closed and deleted during the read.
    if (!self)
        co_return;
    showVariants(variants);
}

// Meant to run once per sheet: rows are appended after whatever the layout holds, and none are
// removed.
void VariantSelectionSheet::showVariants(const std::vector<ProductVariant> &variants)
{
    // Set before loaded() is emitted, so a slot that asks isLoaded() gets true.
    m_loaded = true;
    if (variants.empty()) {
        m_pages->setCurrentIndex(1);
        emit loaded();
        return;
    }
    ImageLoader &images = m_scope.service<ImageLoader>();
    QWidget *list = m_scroll->widget();
    for (const ProductVariant &variant : variants) {
        std::function<void()> onTap;
        // Without stock the callback stays empty, which is what makes the tile refuse taps. The
        // variant is captured by value because the vector belongs to load() and ends with it.
        if (VariantSelectionTile::isInStock(variant))
            onTap = [this, variant] { choose(variant); };
        auto *tile = new VariantSelectionTile(variant, images, std::move(onTap), list);
        tile->setObjectName(u"variantTile:"_qs + variant.id);
        m_rows->addWidget(tile);
    }
    // Takes up spare height, so a short list keeps its rows together at the top.
    m_rows->addStretch(1);
    m_pages->setCurrentIndex(2);
    // The sheet is as high as its content: the list asks for its rows' height, within the
    // sheet's share of the window less the header.
    const int room = window() ? int(window()->height() * heightFraction) - 140 : 400;
    // In a window 1000 high the room is 700 - 140 = 560: rows needing 400 get 400, rows needing
    // 900 get 560 and scroll. The lower bound of 0 covers windows so small that the subtraction
    // goes negative.
    m_scroll->setMinimumHeight(std::max(0, std::min(list->sizeHint().height(), room)));
    emit loaded();
}

void VariantSelectionSheet::choose(const ProductVariant &variant)
{
    // Must be stored before closing, because the waiting coroutine reads it when the sheet closes.
    m_chosen = variant;
    VSheet::closeHolding(this);
}

VariantSelectionTile::VariantSelectionTile(const ProductVariant &variant, ImageLoader &images,
                                           std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_variant(variant), m_images(images), m_onTap(std::move(onTap))
{
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover border in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(variant.name);
    // The height is fixed at sizeHint(), so the layout cannot stretch or squeeze a row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (variant.image && !variant.image->trimmed().isEmpty()) {
        const QString address = variant.image->trimmed();
        // A cached picture is there for the first paint; otherwise the layers glyph stands in
        // until fetch() finishes. A blank address starts no load and keeps the glyph.
        if (auto cached = images.cached(address))
            m_picture = *cached;
        else
            fetch(address);
    }
}

QString VariantSelectionTile::priceText(double price)
{
    // QString::number ignores the locale, so 12.5 gives "12.50" in an Arabic interface too.
    return QString::number(price, 'f', 2);
}

QString VariantSelectionTile::stockText(const ProductVariant &variant)
{
    if (!isInStock(variant))
        return u"نفذ / Out"_qs;
    // Cuts the fraction instead of rounding, so 2.7 shows as 2 and the pill does not promise a
    // third piece.
    return QString::number(qint64(std::trunc(variant.quantity)));
}

std::optional<QString> VariantSelectionTile::codeLine() const
{
    // The code wins over the barcode. An empty string counts as missing, and with neither the row
    // has no such line.
    if (m_variant.code && !m_variant.code->isEmpty())
        return m_variant.code;
    if (m_variant.barcode && !m_variant.barcode->isEmpty())
        return m_variant.barcode;
    return std::nullopt;
}

qreal VariantSelectionTile::textHeight() const
{
    // Adds a line under the same conditions as paintEvent() draws one. Keep the two in step,
    // because the painter centres the text block by this height.
    qreal height = variantNameStyle().lineHeightPx();
    if (m_variant.nameAr && !m_variant.nameAr->isEmpty())
        height += smallStyle().lineHeightPx();
    if (codeLine())
        height += codeStyle().lineHeightPx();
    return height;
}

QSize VariantSelectionTile::sizeHint() const
{
    // The taller of picture and text decides: a text height of 40 gives 48 + 24 = 72, and 60.5
    // gives 61 + 24 = 85.
    const qreal content = std::max<qreal>(pictureEdge, textHeight());
    return {320, int(std::ceil(content)) + 2 * padding};
}

QSize VariantSelectionTile::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

QCoro::Task<void> VariantSelectionTile::fetch(QString address)
{
    QPointer<VariantSelectionTile> self(this);
    ImageLoader &images = m_images;
    auto loading = images.load(address);
    const std::optional<QImage> picture = co_await loading;
    // The row can be deleted while its picture loads.
    if (!self)
        co_return;
    if (picture)
        m_picture = *picture;
    else
        m_pictureFailed = true;
    // Repaints with the picture, or with the glyph again when none came. The row's size does not
    // depend on the picture, so no new layout is needed.
    update();
}

void VariantSelectionTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release inside the row, so dragging off before letting go cancels it.
    if (event->button() == Qt::LeftButton && m_onTap && rect().contains(event->position().toPoint())) {
        // The tap may close the sheet and with it this row.
        auto tap = m_onTap;
        // Runs a local copy, so the function being executed survives even if the row and its
        // m_onTap are destroyed. Nothing after the call touches members.
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VariantSelectionTile::changeEvent(QEvent *event)
{
    // Colours and direction are read while painting, so a repaint is enough to apply a new palette
    // or layout direction.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

// Paints from the outside in: card, picture, price and stock, then the texts. The end column is
// measured before the texts because they get the width it leaves over.
void VariantSelectionTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    const Brightness brightness = theme.brightness();
    const bool inStock = isInStock(m_variant);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the whole row fades together and not just its texts.
    p.setOpacity(inStock ? 1.0 : fadedOpacity);

    // Half a pixel inwards, so the outline is not cut off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, radius, radius);
    p.fillPath(outline, theme.mode.card);
    // The stronger hover border is kept for rows that can be chosen.
    const QColor border =
        inStock ? AppColors::withOpacity(theme.colorScheme.primary, underMouse() ? 0.6 : 0.3) : theme.mode.border;
    p.setPen(QPen(border, AppStroke::hairline));
    p.drawPath(outline);

    const QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    // Boxes are laid from the start edge and mirrored in a right-to-left layout.
    auto mirror = [&](const QRectF &box) {
        // With inner running from 12 to 308, a box from 12 to 60 lands at 12 + 308 - 60 = 260 and
        // ends at 308.
        return rtl ? QRectF(inner.left() + inner.right() - box.right(), box.top(), box.width(), box.height()) : box;
    };

    // The picture square.
    const QRectF square =
        mirror(QRectF(inner.left(), inner.center().y() - pictureEdge / 2.0, pictureEdge, pictureEdge));
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 10, 10);
    p.fillPath(squarePath, AppColors::withOpacity(theme.colorScheme.primary, 0.1));
    if (!m_picture.isNull()) {
        // The clip rounds the picture's corners and must be undone, or the price and texts would
        // be clipped to the square as well.
        p.save();
        p.setClipPath(squarePath);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF source = m_picture.size();
        // The larger ratio fills the square and crops the rest: a 200 by 100 picture scales by
        // 0.48 to 96 by 48 and loses 24 on each side.
        const qreal scale = std::max(square.width() / source.width(), square.height() / source.height());
        const QSizeF drawn = source * scale;
        p.drawImage(
            QRectF(QPointF(square.center().x() - drawn.width() / 2, square.center().y() - drawn.height() / 2), drawn),
            m_picture);
        p.restore();
    } else {
        TillGlyph::paint(p, TillGlyph::Kind::layers, square.adjusted(12, 12, -12, -12), theme.colorScheme.primary);
    }

    // The end column: price over the stock pill.
    const AppTextStyle price = priceStyle();
    const QString priceLabel = priceText(m_variant.sellingPrice);
    // Rounded up with one more pixel, so fractional text widths do not cut the last digit.
    const qreal priceWidth = std::ceil(QFontMetricsF(price.font()).horizontalAdvance(priceLabel)) + 1;
    const AppTextStyle pill = pillStyle();
    const QString stock = stockText(m_variant);
    const QSize pillSize = VPill::sizeFor(
        QSizeF(QFontMetricsF(pill.font()).horizontalAdvance(stock), pill.lineHeightPx()), pillPaddingX, pillPaddingY);
    // The column is as wide as the wider of price and pill.
    const qreal endWidth = std::max<qreal>(priceWidth, pillSize.width());
    const qreal endHeight = price.lineHeightPx() + 4 + pillSize.height();
    const qreal endTop = inner.center().y() - endHeight / 2;
    const qreal endLeft = inner.right() - endWidth;
    p.setFont(price.font());
    p.setPen(theme.colorScheme.primary);
    // The price reads left to right in both layouts. AlignAbsolute stops Qt from swapping left and
    // right, so the side is picked by hand to match the mirrored column.
    p.setLayoutDirection(Qt::LeftToRight);
    const Qt::Alignment endAlign = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    p.drawText(mirror(QRectF(endLeft, endTop, endWidth, price.lineHeightPx())), int(Qt::AlignVCenter | endAlign),
               priceLabel);
    const VBadgeColors colors =
        VStatusBadge::resolveColors(inStock ? VBadgeVariant::ok : VBadgeVariant::danger, brightness);
    // Placed against the row's end edge, so it lines up with the price even when the two differ in
    // width.
    const QRectF pillBox = mirror(QRectF(inner.right() - pillSize.width(), endTop + price.lineHeightPx() + 4,
                                         pillSize.width(), pillSize.height()));
    VPill::paint(p, pillBox, colors.background, colors.border);
    VPill::paintLabel(p, VPill::contentBox(pillBox, pillPaddingX, pillPaddingY), stock, pill.font(), colors.foreground,
                      Qt::LeftToRight, Qt::AlignHCenter);

    // The texts between the picture and the end column.
    const qreal textLeft = inner.left() + pictureEdge + 12;
    // Leaves 12 on either side: with inner from 12 to 308 and an end column of 60, the texts start
    // at 72 and get 248 - 12 - 72 = 164. A very narrow row gives 0, not a negative width.
    const qreal textWidth = std::max<qreal>(0, endLeft - 12 - textLeft);
    qreal top = inner.center().y() - textHeight() / 2;
    auto line = [&](const QString &text, const AppTextStyle &style, Qt::LayoutDirection textDirection) {
        // A text of any length takes one line's height, as textHeight() assumes.
        const QStringList lines = VText::wrapLines(text, style.font(), textDirection, textWidth, 1);
        p.setLayoutDirection(textDirection);
        VText::paintLines(p, mirror(QRectF(textLeft, top, textWidth, style.lineHeightPx())), lines, style,
                          Qt::AlignLeft, direction);
        // Moves the shared position down, so the order of the calls below is the order on screen.
        top += style.lineHeightPx();
    };
    line(m_variant.name, variantNameStyle().withColor(theme.mode.text), direction);
    if (m_variant.nameAr && !m_variant.nameAr->isEmpty())
        line(*m_variant.nameAr, smallStyle().withColor(theme.inputHint), direction);
    if (const std::optional<QString> code = codeLine())
        line(*code, codeStyle().withColor(theme.mode.text2), direction);
}
