/*
 * Draws the unit chip of a cart line and the sheet of units it opens, both painted by hand so that
 * they can mirror for right-to-left text. A tap on the chip goes to showUnitPicker, which gives a
 * CartUnitSheet the unit name, the options and the callback. A tap on a row closes the sheet and
 * then calls the callback with the chosen unit. The chip does not change its own name on a choice:
 * m_unitName is set in the constructor, so a new unit shows once a new chip is built.
 */
#include "features/pos/ui/widgets/cart_unit_chip.h"

#include "core/theme/app_theme.h"
#include "features/pos/data/cart_line_text.h"
#include "features/units/data/unit_l10n.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// sizeHint, minimumSizeHint and paintEvent add up the same measures, so a part added to the chip
// must be counted in all three.
constexpr int chipHeight = 28;
constexpr int chipPaddingX = 8;
constexpr int chipIcon = 13;
constexpr int chipGap = 4;
constexpr int rowHeight = 52;
constexpr int radioEdge = 20;

QString baseUnitLabel(const QWidget *context)
{
    return ResponsiveContext::localized(context, u"Base Unit"_qs, u"الوحدة الأساسية"_qs);
}

// Used both for measuring and for painting; with two different fonts the width from sizeHint would
// no longer fit the drawn name.
QFont chipFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).font();
}

// A ruler lying across the grid, with its marks: the icon of sale units.
void paintRuler(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / VIcons::grid, box.height() / VIcons::grid);
    // The painter is already scaled by box.width() / grid, so the pen is divided by that factor
    // first and comes out AppStroke::icon wide on screen.
    QPen pen(color, AppStroke::icon * VIcons::grid / box.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 7, 20, 10), 1.5, 1.5);
    // Long and short marks alternate: those at 10 and 18 reach down to 12, those at 6 and 14 stop
    // at 10.
    for (qreal x : {6.0, 10.0, 14.0, 18.0})
        painter.drawLine(QPointF(x, 7), QPointF(x, x == 10.0 || x == 18.0 ? 12 : 10));
    painter.restore();
}

// For display only. The stored name is what isCurrent compares and what the callback receives, so
// a translated name must not be passed on to either.
QString shownName(const QString &name, const QWidget *context)
{
    return UnitL10n::localizedUnitName(name, ResponsiveContext::isRtl(context));
}
} // namespace

CartUnitChip::CartUnitChip(std::optional<QString> unitName, std::vector<UnitOption> options, CartUnitChoice onChoose,
                           QWidget *parent)
    : QAbstractButton(parent), m_unitName(std::move(unitName)), m_options(std::move(options)),
      m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("cartUnitChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label());
    // On a narrow line the chip gives way first, its name cut short, so the line total stays whole.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { showUnitPicker(); });
}

// Only a missing name means the base unit; an empty string still counts as a name and goes through
// shownName.
QString CartUnitChip::label() const
{
    return m_unitName ? shownName(*m_unitName, this) : baseUnitLabel(this);
}

VSheet *CartUnitChip::showUnitPicker()
{
    auto *sheet = new CartUnitSheet(m_unitName, m_options, m_onChoose);
    // The sheet is made without a parent and so has no direction to inherit; it takes the chip's.
    sheet->setLayoutDirection(layoutDirection());
    return VSheet::open(this, sheet);
}

QSize CartUnitChip::sizeHint() const
{
    // A name 40 wide gives 16 + 13 + 4 + 40 + 4 + 4 + 13 = 94.
    const int text = QFontMetrics(chipFont()).horizontalAdvance(label());
    // A little room over the text's own width, so it is never cut where it fits.
    return {chipPaddingX * 2 + chipIcon + chipGap + text + 4 + chipGap + chipIcon, chipHeight};
}

QSize CartUnitChip::minimumSizeHint() const
{
    // Leaves 24 for the name, 74 in all; below the full width paintEvent shortens the name with an
    // ellipsis.
    return {chipPaddingX * 2 + chipIcon + chipGap + 24 + chipGap + chipIcon, chipHeight};
}

void CartUnitChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and is not cut off at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = theme.colorScheme.primary;
    fill.setAlphaF(underMouse() || isDown() ? 0.14 : 0.08);
    painter.setPen(QPen(AppColors::withOpacity(theme.colorScheme.primary, 0.35), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    // Laid out left to right, then mirrored for a right-to-left chip.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a chip 94 wide the ruler spans 8 to 21; mirrored, it starts at 94 - 21 = 73 and ends at
    // 86.
    const auto placed = [&](const QRectF &r) {
        return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const qreal iconTop = (height() - chipIcon) / 2.0;
    const QColor ink = theme.colorScheme.primary;
    paintRuler(painter, placed(QRectF(chipPaddingX, iconTop, chipIcon, chipIcon)), ink);
    const QRectF arrow(width() - chipPaddingX - chipIcon, iconTop, chipIcon, chipIcon);
    VIcons::paint(painter, VIcons::chevDown, placed(arrow), ink);
    // What is left between the ruler and the arrow. At a width of 94 it runs from 25 to 69, which
    // is 44: the 40 of the name and the spare 4 from sizeHint.
    const QRectF text(chipPaddingX + chipIcon + chipGap, 0,
                      arrow.left() - chipGap - (chipPaddingX + chipIcon + chipGap), height());
    // Set before the text is drawn, because the shortening below measures with the painter's
    // current font.
    painter.setFont(chipFont());
    painter.setPen(ink);
    painter.drawText(placed(text), Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(label(), Qt::ElideRight, int(text.width())));
}

// One unit of the sheet: the radio mark, the unit's name and its tag at the end.
class CartUnitSheet::Row : public QAbstractButton
{
public:
    Row(QString name, QString tag, bool current, QWidget *parent)
        : QAbstractButton(parent), m_name(std::move(name)), m_tag(std::move(tag)), m_current(current)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(rowHeight);
        setAccessibleName(m_name);
        // The header hands rows out as plain QAbstractButton, so the tag and the mark can be read
        // from outside through these properties. Painting uses the members, so changing a property
        // does not alter the row.
        setProperty("tag", m_tag);
        setProperty("current", current);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The current row keeps its stronger tint under the mouse; the weaker one is for hovering
        // over the others.
        if (m_current || underMouse())
            painter.fillPath(rounded(), AppColors::withOpacity(theme.colorScheme.primary, m_current ? 0.08 : 0.04));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const auto placed = [&](const QRectF &r) {
            return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
        };
        const int side = 12;
        const QRectF radio = placed(QRectF(side, (height() - radioEdge) / 2.0, radioEdge, radioEdge));
        painter.setPen(QPen(m_current ? theme.colorScheme.primary : theme.mode.text2, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the ring within its 20
        // by 20 box. The dot below is inset by 5 and comes out 10 across.
        painter.drawEllipse(radio.adjusted(1, 1, -1, -1));
        if (m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colorScheme.primary);
            painter.drawEllipse(radio.adjusted(5, 5, -5, -5));
        }

        const QFont tagFont = AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).font();
        // The text's width plus 8 on either side. The tag is measured before the name because the
        // name gets the space that remains.
        const qreal tagWidth = QFontMetricsF(tagFont).horizontalAdvance(m_tag) + 16;
        const QRectF tag(width() - side - tagWidth, (height() - 24) / 2.0, tagWidth, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.mode.sunken);
        painter.drawRoundedRect(placed(tag), 12, 12);
        painter.setFont(tagFont);
        painter.setPen(theme.mode.text2);
        painter.drawText(placed(tag), Qt::AlignCenter | Qt::TextSingleLine, m_tag);

        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).font();
        // Starts at 12 + 20 + 12 = 44 and stops 12 short of the tag. In a row 360 wide with a tag
        // of 60, the tag starts at 288 and the name has 44 to 276.
        const QRectF name(side + radioEdge + 12, 0, tag.left() - 12 - (side + radioEdge + 12), height());
        painter.setFont(nameFont);
        painter.setPen(theme.mode.text);
        // Absolute: the painter of a right-to-left widget would mirror a relative alignment once more.
        const Qt::Alignment along = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        painter.drawText(placed(name), along | Qt::TextSingleLine,
                         QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(name.width())));
    }

private:
    QPainterPath rounded() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppRadius::listTile, AppRadius::listTile);
        return path;
    }

    QString m_name;
    QString m_tag;
    bool m_current;
};

CartUnitSheet::CartUnitSheet(std::optional<QString> unitName, std::vector<UnitOption> options, CartUnitChoice onChoose,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartUnitSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(2);
    auto *title = new VText(ResponsiveContext::localized(this, u"Select Unit"_qs, u"اختر الوحدة"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    title->setObjectName(QStringLiteral("cartUnitSheetTitle"));
    column->addWidget(title);
    column->addSpacing(8);
    for (const UnitOption &option : options) {
        auto *row = new Row(shownName(option.unitName, this), tag(option, this), isCurrent(option, unitName), this);
        // The number is the row's index in m_rows, counted from 0, so the name must be set before
        // the row is appended below.
        row->setObjectName(u"cartUnitOption_"_qs + QString::number(m_rows.size()));
        // Captured by value: the option and the callback belong to the constructor's parameters,
        // which are gone by the time of a tap.
        connect(row, &QAbstractButton::clicked, this, [this, option, onChoose] {
            // Taken out first: closing may take this handler with the sheet, and the choice
            // rebuilds the line whose chip opened it.
            const CartUnitChoice choose = onChoose;
            const UnitOption chosen = option;
            VSheet::closeHolding(this);
            // Without a callback a tap just closes the sheet.
            if (choose)
                choose(chosen.unitId, chosen.unitName, chosen.factor);
        });
        m_rows << row;
        column->addWidget(row);
    }
}

// Each option is judged alone, so two options with the same name are both marked, and a name that
// is not among the options leaves none marked.
bool CartUnitSheet::isCurrent(const UnitOption &option, const std::optional<QString> &unitName)
{
    return unitName ? option.unitName == *unitName : option.factor == 1.0;
}

// Goes by the factor and not by the name: a named unit with factor 1 also gets the base unit's
// tag.
QString CartUnitSheet::tag(const UnitOption &option, const QWidget *context)
{
    return option.factor == 1.0 ? baseUnitLabel(context) : CartLineText::factor(option.factor);
}
