#include "features/contacts/ui/widgets/contact_statement_active_chips.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {
constexpr int chipHeight = 30;
constexpr int labelMaxWidth = 180;
constexpr int glyph = 14;
constexpr int removeSize = 18;
constexpr int gap = 6;
const char *const fullTextProperty = "chipText";

using Labels = ContactStatementFilterLabels;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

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

// The small round close button at the end of a chip.
class RemoveButton : public QAbstractButton
{
public:
    RemoveButton(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(removeSize, removeSize);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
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
        VIcons::paint(p, VIcons::close, QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), m_color, 1.6);
    }

private:
    QColor m_color;
};

// An icon, a label on one line cut short past a fixed width, and the close button when the chip
// removes something; the whole pill taps when it does not.
class Chip : public QAbstractButton
{
public:
    Chip(VIconData icon, const QString &text, const QColor &color, bool removable, QWidget *parent)
        : QAbstractButton(parent), m_color(color)
    {
        setFixedHeight(chipHeight);
        setProperty(fullTextProperty, text);
        setAccessibleName(text);
        setToolTip(text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, removable ? 6 : 12, 0);
        row->setSpacing(6);
        auto *mark = new QLabel(this);
        mark->setPixmap(VIcon::toPixmap(icon, glyph, color, devicePixelRatioF()));
        row->addWidget(mark);
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("activeChipLabel"));
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, labelMaxWidth));
        row->addWidget(label);
        if (removable) {
            m_remove = new RemoveButton(color, this);
            row->addWidget(m_remove);
        } else {
            setCursor(Qt::PointingHandCursor);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    QAbstractButton *removeButton() const { return m_remove; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override { paintPill(this, m_color); }

private:
    QColor m_color;
    QAbstractButton *m_remove = nullptr;
};
} // namespace

ContactStatementActiveChips::ContactStatementActiveChips(Change onChange, QWidget *parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("contactStatementActiveChips"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(16, 4, 16, 4);
    m_row->setSpacing(gap);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    rebuild();
}

void ContactStatementActiveChips::setFilter(const ContactStatementFilterState &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

QList<QWidget *> ContactStatementActiveChips::chips() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *w = m_row->itemAt(i)->widget();
        if (w && w->objectName().startsWith(QStringLiteral("activeChip_")))
            shown.append(w);
    }
    return shown;
}

QString ContactStatementActiveChips::chipText(const QWidget *chip)
{
    return chip ? chip->property(fullTextProperty).toString() : QString();
}

void ContactStatementActiveChips::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void ContactStatementActiveChips::rebuild()
{
    clearLayoutLater(m_row);
    if (m_filter.isEmpty()) {
        m_scroll->hide();
        setFixedHeight(0);
        return;
    }
    m_scroll->show();
    setFixedHeight(chipHeight + 8);

    const bool rtl = ResponsiveContext::isRtl(this);
    const AppTheme &theme = AppTheme::of(this);
    QWidget *content = m_row->parentWidget();
    const ContactStatementFilterState &f = m_filter;
    const auto add = [&](const QString &key, VIconData icon, const QString &text,
                         ContactStatementFilterState::Changes removal) {
        auto *chip = new Chip(icon, text, theme.colorScheme.primary, true, content);
        chip->setObjectName(QStringLiteral("activeChip_") + key);
        chip->removeButton()->setObjectName(QStringLiteral("activeChipRemove_") + key);
        chip->removeButton()->setAccessibleName(ResponsiveContext::localized(this, u"Remove"_qs, u"إزالة"_qs) + u' ' +
                                                text);
        const ContactStatementFilterState next = f.copyWith(removal);
        connect(chip->removeButton(), &QAbstractButton::clicked, this, [this, next] {
            if (m_onChange)
                m_onChange(next);
        });
        m_row->addWidget(chip);
    };
    if (f.dateRange().isActive())
        add(u"date"_qs, VIcons::calendar, Labels::dateChip(f.dateRange(), rtl), {.dateRange = DateRange()});
    if (f.amountRange().isActive())
        add(u"amount"_qs, VIcons::cash, Labels::amountChip(f.amountRange()), {.amountRange = AmountRange()});
    if (f.txnKind() != VoucherTxnKind::any)
        add(u"kind"_qs, VIcons::report, Labels::kind(f.txnKind(), Labels::Place::chip, rtl),
            {.txnKind = VoucherTxnKind::any});
    if (f.paymentStatus() != PaymentStatus::any)
        add(u"status"_qs, VIcons::check, Labels::status(f.paymentStatus(), Labels::Place::chip, rtl),
            {.paymentStatus = PaymentStatus::any});
    if (f.sort() != AmountSort::none)
        add(u"sort"_qs, VIcons::exchange, Labels::sort(f.sort(), rtl), {.sort = AmountSort::none});

    auto *clear = new Chip(VIcons::trash, ResponsiveContext::localized(this, u"Clear all"_qs, u"مسح الكل"_qs),
                           theme.colorScheme.error, false, content);
    clear->setObjectName(QStringLiteral("activeChip_clearAll"));
    connect(clear, &QAbstractButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(ContactStatementFilterState::empty());
    });
    m_row->addWidget(clear);
    m_row->addStretch(1);
}
