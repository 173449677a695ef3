/*
 * Narrows a contact's lists to one product and shows which product that is. The bar holds no
 * choice of its own: pickProduct and clear only write to ContactItemFilterState, whose changed
 * signal leads to refresh, so the widgets follow the state whoever changed it. refresh sets the
 * button's caption, shows or hides the chip and starts readName, which later replaces the
 * placeholder with the stored name. The counter m_reads ties each reading to the refresh that
 * began it, so a late answer can't overwrite a newer one.
 */
#include "features/contacts/ui/widgets/contact_product_filter_bar.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/contacts/data/contact_documents_repository.h"
#include "features/contacts/providers/contact_item_filter_state.h"
#include "features/contacts/ui/widgets/contact_product_picker_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

namespace {
constexpr int chipMaxWidth = 260;

// The chip's rounded outline around its icon, name and close mark.
class ChipFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The box is drawn half a pixel inside the widget so that the one pixel pen falls wholly
        // within it and stays sharp. A frame of 100 by 32 gives a box of 99 by 31 and a corner
        // radius of 15.5, which makes both ends half circles.
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.setBrush(theme.mode.card);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// A label that cuts its text with an ellipsis at whatever width it is given.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // The whole text is kept in m_full because the label's own text is the cut one; eliding that
    // again could not bring letters back when the label widens. The tooltip holds the whole text
    // too.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        // Measured from m_full and not from the shown text, or a label once cut would ask for its
        // cut width and never grow again.
        return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }
    // Three ellipses wide, so a layout may squeeze a long name far below its sizeHint.
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(u"…"_qs) * 3, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};
} // namespace

ContactProductFilterBar::ContactProductFilterBar(AppScope &scope, QString contactId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_contactId(std::move(contactId))
{
    setObjectName(QStringLiteral("contactProductFilterBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_pick = new VButton(QString(), VButtonVariant::outlined, VButtonSize::md, this);
    m_pick->setObjectName(QStringLiteral("contactProductFilterButton"));
    m_pick->setDsIcon(VIcons::product);
    m_pick->setOnPressed([this] { pickProduct(); });
    row->addWidget(m_pick, 0);

    m_chip = new ChipFrame(this);
    m_chip->setObjectName(QStringLiteral("contactProductChip"));
    // Of these 260 pixels the margins take 14, the two gaps 12, the icon 16 and the close button
    // 28, which leaves about 190 for the name before it is cut.
    m_chip->setMaximumWidth(chipMaxWidth);
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    chipRow->setSpacing(6);
    chipRow->addWidget(new VIcon(VIcons::check, 16, AppTheme::of(this).colorScheme.primary, m_chip), 0,
                       Qt::AlignVCenter);
    auto *label = new ElidedLabel(m_chip);
    label->setObjectName(QStringLiteral("contactProductChipName"));
    // A product name is data: plain text keeps one holding markup characters from being laid out
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font());
    m_chipLabel = label;
    chipRow->addWidget(m_chipLabel, 1, Qt::AlignVCenter);
    m_clear = new VIconButton(VIcons::close, ResponsiveContext::localized(this, u"Clear"_qs, u"مسح"_qs),
                              VButtonVariant::ghost, m_chip);
    m_clear->setObjectName(QStringLiteral("contactProductChipClear"));
    m_clear->setEdge(28);
    m_clear->setIconEdge(14);
    m_clear->setOnPressed([this] { clear(); });
    chipRow->addWidget(m_clear, 0, Qt::AlignVCenter);
    row->addWidget(m_chip, 1);
    row->addStretch(0);

    // The signal names the contact that changed, and changes of other contacts are passed over.
    // With this as the context object the connection ends with the bar.
    connect(&m_scope.service<ContactItemFilterState>(), &ContactItemFilterState::changed, this,
            [this](const QString &id) {
                if (id == m_contactId)
                    refresh();
            });
    refresh();
}

QString ContactProductFilterBar::chipText() const
{
    return m_chipName;
}

void ContactProductFilterBar::refresh()
{
    const QStringList ids = m_scope.service<ContactItemFilterState>().productIds(m_contactId);
    m_pick->setLabel(ids.isEmpty() ? ResponsiveContext::localized(this, u"Filter by product"_qs, u"فلترة بمنتج"_qs)
                                   : ResponsiveContext::localized(this, u"Change product"_qs, u"تغيير المنتج"_qs));
    m_chip->setVisible(!ids.isEmpty());
    // Counted before the early return, so clearing the choice also makes a name still being read
    // out of date.
    ++m_reads;
    if (ids.isEmpty())
        return;
    // The placeholder goes in first, so the former product's name does not stay on the chip while
    // the new one is read. The cast holds because the constructor puts an ElidedLabel in
    // m_chipLabel.
    m_chipName = ResponsiveContext::localized(this, u"Product"_qs, u"منتج"_qs);
    static_cast<ElidedLabel *>(m_chipLabel)->setFullText(m_chipName);
    readName(ids.first());
}

QCoro::Task<void> ContactProductFilterBar::readName(QString productId)
{
    // The bar may be destroyed while the name is read, so self is tested before m_reads or another
    // member is touched. If product A is asked for at count 1 and B at count 2, A's late answer
    // finds 1 against 2 and is dropped. A product without a name to return leaves the placeholder.
    QPointer<ContactProductFilterBar> self(this);
    const quint64 read = m_reads;
    std::optional<QString> name;
    try {
        auto reading = m_scope.service<ContactDocumentsRepository>().productName(productId);
        name = co_await reading;
    } catch (...) {
        // An unreadable product leaves the chip saying "Product".
    }
    if (!self || read != m_reads || !name)
        co_return;
    m_chipName = *name;
    static_cast<ElidedLabel *>(m_chipLabel)->setFullText(m_chipName);
}

QCoro::Task<void> ContactProductFilterBar::pickProduct()
{
    // Copied out of the bar before the wait, since nothing after it may go through this. The scope
    // itself must outlive the open sheet.
    AppScope &scope = m_scope;
    const QString contactId = m_contactId;
    auto picking = ContactProductPickerSheet::pick(this, scope);
    const std::optional<Product> product = co_await picking;
    // The choice belongs to the contact, not to this bar: it is kept even if the bar went.
    if (product)
        scope.service<ContactItemFilterState>().setProductIds(contactId, {product->id});
}

void ContactProductFilterBar::clear()
{
    // An empty list means no narrowing; the chip is hidden by refresh once the state reports the
    // change.
    m_scope.service<ContactItemFilterState>().setProductIds(m_contactId, {});
}
