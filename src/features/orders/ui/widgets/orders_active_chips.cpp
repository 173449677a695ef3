#include "features/orders/ui/widgets/orders_active_chips.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

#include <cmath>
#include <exception>

namespace {
constexpr int chipHeight = 30;
constexpr int labelMaxWidth = 200;
constexpr int glyph = 14;
constexpr int removeSize = 18;
constexpr int gap = 6;
const QString ellipsis = QStringLiteral("…");

QString pick(bool rtl, const char *en, const char *ar)
{
    return QString::fromUtf8(rtl ? ar : en);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A whole number, no currency: 99.6 is 100. A value that rounds to zero is written 0, never -0.
QString wholeAmount(double value)
{
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString amountLabel(const AmountRange &range)
{
    if (range.min() && range.max())
        return wholeAmount(*range.min()) + QStringLiteral(" – ") + wholeAmount(*range.max());
    if (range.min())
        return QStringLiteral("≥ ") + wholeAmount(*range.min());
    return QStringLiteral("≤ ") + wholeAmount(*range.max());
}

QString dateLabel(const DateRange &range, bool rtl)
{
    if (range.start() && range.end())
        return OrdersFilterLabels::monthDay(*range.start()) + QStringLiteral(" → ") +
               OrdersFilterLabels::monthDay(*range.end());
    return pick(rtl, "Custom", "مخصّص");
}

QString sourceWord(const QString &source, bool rtl)
{
    // The chip says "متجر" where the sheet's summary says "المتجر".
    if (source == u"online_store")
        return pick(rtl, "Store", "متجر");
    return OrdersFilterLabels::source(source, rtl);
}

QString returnLabel(const QString &value, bool rtl)
{
    if (value == u"none")
        return pick(rtl, "No return", "بدون مرتجع");
    if (value == u"partial")
        return pick(rtl, "Partial return", "مرتجع جزئي");
    if (value == u"full")
        return pick(rtl, "Full return", "مرتجع كامل");
    return value;
}

QString counted(bool rtl, const char *en, const char *ar, qsizetype count)
{
    return pick(rtl, en, ar) + QStringLiteral(" (") + QString::number(count) + u')';
}

// The small round remove button at the end of a chip.
class RemoveButton : public QAbstractButton
{
public:
    RemoveButton(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(removeSize, removeSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, underMouse() ? 0.28 : 0.18));
        p.drawEllipse(rect());
        const qreal inset = 4;
        VIcons::paint(p, VIcons::close, QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), m_color,
                      1.6);
    }

private:
    QColor m_color;
};

// The pill every chip is drawn on, tinted with the chip's colour.
void paintPill(QWidget *widget, const QColor &color)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(pill, withAlpha(color, 0.10));
    p.setPen(QPen(withAlpha(color, 0.35), 1));
    p.drawPath(pill);
}

QLabel *chipLabel(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("activeChipLabel"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setMaximumWidth(labelMaxWidth);
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, labelMaxWidth));
    label->setToolTip(text);
    return label;
}

// A chip of one set part of the filter: its icon, its label (cut beyond 200 pixels) and the
// remove button, which alone reacts to a tap. The whole label is its accessible name.
class FilterChip : public QWidget
{
public:
    FilterChip(VIconData icon, const QString &text, const QColor &color, QWidget *parent)
        : QWidget(parent), m_color(color)
    {
        setFixedHeight(chipHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 6, 0);
        row->setSpacing(6);
        auto *mark = new QLabel(this);
        mark->setPixmap(VIcon::toPixmap(icon, glyph, color, devicePixelRatioF()));
        row->addWidget(mark);
        m_label = chipLabel(text, color, this);
        row->addWidget(m_label);
        m_remove = new RemoveButton(color, this);
        row->addWidget(m_remove);
        setText(text);
    }

    void setText(const QString &text)
    {
        setAccessibleName(text);
        m_label->setText(QFontMetrics(m_label->font()).elidedText(text, Qt::ElideRight, labelMaxWidth));
        m_label->setToolTip(text);
    }
    QAbstractButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override { paintPill(this, m_color); }

private:
    QColor m_color;
    QLabel *m_label;
    RemoveButton *m_remove;
};

// "Clear all": the same pill in the error colour, tapped anywhere.
class ClearAllChip : public QAbstractButton
{
public:
    ClearAllChip(const QString &text, const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedHeight(chipHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 12, 0);
        row->setSpacing(6);
        auto *mark = new QLabel(this);
        mark->setPixmap(VIcon::toPixmap(VIcons::trash, glyph, color, devicePixelRatioF()));
        row->addWidget(mark);
        row->addWidget(chipLabel(text, color, this));
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override { paintPill(this, m_color); }

private:
    QColor m_color;
};
} // namespace

OrdersActiveChips::OrdersActiveChips(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ordersActiveChips"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row scrolls by wheel or drag; a bar would take the row's height and clip the chips.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(12, 4, 12, 4);
    m_row->setSpacing(gap);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    rebuild();
}

void OrdersActiveChips::setState(const OrdersFilterState &state)
{
    m_state = state;
    rebuild();
}

QList<QWidget *> OrdersActiveChips::chips() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *w = m_row->itemAt(i)->widget();
        if (w && w->objectName().startsWith(QStringLiteral("activeChip_")))
            shown.append(w);
    }
    return shown;
}

void OrdersActiveChips::emitChanged(const OrdersFilterState &next)
{
    if (onChanged)
        onChanged(next);
}

void OrdersActiveChips::rebuild()
{
    ++m_build;
    clearLayoutLater(m_row);
    if (m_state.isEmpty()) {
        m_scroll->hide();
        setFixedHeight(0);
        return;
    }
    m_scroll->show();
    setFixedHeight(chipHeight + 8);

    const bool rtl = ResponsiveContext::isRtl(this);
    const AppTheme &theme = AppTheme::of(this);
    QWidget *content = m_row->parentWidget();
    const OrdersFilterState &s = m_state;

    auto add = [&](const QString &key, VIconData icon, const QString &text, OrdersFilterState::Changes removal) {
        auto *chip = new FilterChip(icon, text, theme.colorScheme.primary, content);
        chip->setObjectName(QStringLiteral("activeChip_") + key);
        chip->removeButton()->setObjectName(QStringLiteral("activeChipRemove_") + key);
        chip->removeButton()->setAccessibleName(pick(rtl, "Remove", "إزالة") + u' ' + text);
        const OrdersFilterState next = s.copyWith(removal);
        connect(chip->removeButton(), &QAbstractButton::clicked, this, [this, next] { emitChanged(next); });
        m_row->addWidget(chip);
        return chip;
    };

    if (s.orderNumber().isActive()) {
        OrdersFilterState::Changes c;
        c.orderNumber = TextFilter();
        add(QStringLiteral("orderNumber"), VIcons::barcode,
            pick(rtl, "# ", "رقم ") + OrdersFilterLabels::condition(s.orderNumber(), rtl), c);
    }
    if (s.status()) {
        OrdersFilterState::Changes c;
        c.clearStatus = true;
        add(QStringLiteral("status"), VIcons::check, OrdersFilterLabels::status(s.status(), rtl), c);
    }
    if (s.dateRange().isActive()) {
        OrdersFilterState::Changes c;
        c.dateRange = DateRange();
        add(QStringLiteral("date"), VIcons::calendar, dateLabel(s.dateRange(), rtl), c);
    }
    if (!s.customerIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.customerIds = QStringList();
        if (s.customerIds().size() == 1) {
            const QString prefix = pick(rtl, "Customer: ", "العميل: ");
            add(QStringLiteral("customer"), VIcons::user, prefix + ellipsis, c);
            lookUpName(QStringLiteral("contacts"), s.customerIds().first(), QStringLiteral("customer"), prefix,
                       m_build);
        } else {
            add(QStringLiteral("customers"), VIcons::user, counted(rtl, "Customers", "عملاء", s.customerIds().size()),
                c);
        }
    }
    if (s.customerName().isActive()) {
        OrdersFilterState::Changes c;
        c.customerName = TextFilter();
        add(QStringLiteral("customerName"), VIcons::search,
            pick(rtl, "Customer ", "العميل ") + OrdersFilterLabels::condition(s.customerName(), rtl), c);
    }
    if (!s.productIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.productIds = QStringList();
        if (s.productIds().size() == 1) {
            const QString prefix = pick(rtl, "Product: ", "المادة: ");
            add(QStringLiteral("product"), VIcons::product, prefix + ellipsis, c);
            lookUpName(QStringLiteral("products"), s.productIds().first(), QStringLiteral("product"), prefix, m_build);
        } else {
            add(QStringLiteral("products"), VIcons::inventory,
                counted(rtl, "Products", "مواد", s.productIds().size()), c);
        }
    }
    if (s.productName().isActive()) {
        OrdersFilterState::Changes c;
        c.productName = TextFilter();
        add(QStringLiteral("productName"), VIcons::search,
            pick(rtl, "Product ", "المادة ") + OrdersFilterLabels::condition(s.productName(), rtl), c);
    }
    if (!s.categoryIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.categoryIds = QStringList();
        add(QStringLiteral("categories"), VIcons::menu,
            counted(rtl, "Categories", "تصنيفات", s.categoryIds().size()), c);
    }
    if (!s.brandIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.brandIds = QStringList();
        add(QStringLiteral("brands"), VIcons::shield, counted(rtl, "Brands", "علامات", s.brandIds().size()), c);
    }
    if (!s.unitIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.unitIds = QStringList();
        add(QStringLiteral("units"), VIcons::grip, counted(rtl, "Units", "وحدات", s.unitIds().size()), c);
    }
    if (!s.paymentMethods().isEmpty()) {
        OrdersFilterState::Changes c;
        c.paymentMethods = QStringList();
        QStringList words;
        for (const QString &method : s.paymentMethods())
            words << OrdersFilterLabels::paymentMethod(method, rtl);
        add(QStringLiteral("paymentMethods"), VIcons::cash, words.join(OrdersFilterLabels::separator), c);
    }
    if (!s.sources().isEmpty()) {
        OrdersFilterState::Changes c;
        c.sources = QStringList();
        QStringList words;
        for (const QString &source : s.sources())
            words << sourceWord(source, rtl);
        add(QStringLiteral("sources"), VIcons::phone, words.join(OrdersFilterLabels::separator), c);
    }
    if (s.returnStatus()) {
        OrdersFilterState::Changes c;
        c.clearReturnStatus = true;
        add(QStringLiteral("returnStatus"), VIcons::exchange, returnLabel(*s.returnStatus(), rtl), c);
    }
    if (isActive(s.couponFlag())) {
        OrdersFilterState::Changes c;
        c.couponFlag = TernaryFlag::any;
        add(QStringLiteral("coupon"), VIcons::invoice,
            s.couponFlag() == TernaryFlag::yes ? pick(rtl, "With coupon", "مع قسيمة")
                                               : pick(rtl, "Without coupon", "بدون قسيمة"),
            c);
    }
    if (isActive(s.syncFlag())) {
        OrdersFilterState::Changes c;
        c.syncFlag = TernaryFlag::any;
        add(QStringLiteral("sync"), VIcons::sync,
            s.syncFlag() == TernaryFlag::yes ? pick(rtl, "Synced", "متزامن") : pick(rtl, "Pending", "قيد الانتظار"), c);
    }
    if (s.amountRange().isActive()) {
        OrdersFilterState::Changes c;
        c.amountRange = AmountRange();
        add(QStringLiteral("amount"), VIcons::chart, pick(rtl, "Amount: ", "المبلغ: ") + amountLabel(s.amountRange()),
            c);
    }
    if (isActive(s.sort())) {
        OrdersFilterState::Changes c;
        c.sort = AmountSort::none;
        const bool desc = s.sort() == AmountSort::desc;
        add(QStringLiteral("sort"), desc ? VIcons::arrowDown : VIcons::arrowUp,
            desc ? pick(rtl, "Highest", "الأعلى مبلغاً") : pick(rtl, "Lowest", "الأدنى مبلغاً"), c);
    }

    auto *clear = new ClearAllChip(pick(rtl, "Clear all", "مسح الكل"), theme.colorScheme.error, content);
    clear->setObjectName(QStringLiteral("activeChip_clearAll"));
    connect(clear, &QAbstractButton::clicked, this, [this] { emitChanged(OrdersFilterState::empty()); });
    m_row->addWidget(clear);
    m_row->addStretch(1);
}

QCoro::Task<void> OrdersActiveChips::lookUpName(QString table, QString id, QString chipKey, QString prefix, int build)
{
    QPointer<OrdersActiveChips> self(this);
    // The table is one of two fixed names chosen above, never text from the filter.
    const QString sql = QStringLiteral("SELECT name FROM %1 WHERE id = ? LIMIT 1").arg(table);
    SqlRows rows;
    try {
        auto reading = m_scope.appDatabase().rawSelect(sql, {id});
        rows = co_await reading;
    } catch (const std::exception &e) {
        qWarning().noquote() << "OrdersActiveChips: name look-up failed:" << e.what();
        co_return;
    }
    if (!self || self->m_build != build || rows.empty())
        co_return;
    auto *chip = self->findChild<QWidget *>(QStringLiteral("activeChip_") + chipKey);
    if (!chip)
        co_return;
    static_cast<FilterChip *>(chip)->setText(prefix + rows.front().text(u"name"));
}
