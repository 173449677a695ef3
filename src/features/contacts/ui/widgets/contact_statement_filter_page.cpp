#include "features/contacts/ui/widgets/contact_statement_filter_page.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"
#include "features/orders/data/order_text.h"
#include "features/orders/ui/widgets/orders_choice_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_grouped_card.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Opens at 78% of the window; dragged between half and nearly all of it.
constexpr VSheet::DragRange sheetHeights{0.5, 0.78, 0.95};
constexpr int chipGap = 6;

using Labels = ContactStatementFilterLabels;
using Section = ContactStatementFilterPage::Section;

struct SectionInfo
{
    const char *key;
    VIconData icon;
    const char16_t *en;
    const char16_t *ar;
};

// In the order of Section.
const SectionInfo sections[ContactStatementFilterPage::sectionCount] = {
    {"date", VIcons::calendar, u"Date", u"التاريخ"},
    {"txnKind", VIcons::report, u"Transaction kind", u"نوع الحركة"},
    {"paymentStatus", VIcons::check, u"Payment status", u"حالة الدفع"},
    {"amount", VIcons::cash, u"Amount", u"المبلغ"},
    {"sort", VIcons::exchange, u"Sort", u"الترتيب"},
};

template <class E> std::vector<QString> namesOf()
{
    std::vector<QString> names;
    for (const char *name : FilterEnumNames<E>::names)
        names.push_back(QString::fromLatin1(name));
    return names;
}

template <class E> E valueOf(const QString &name)
{
    const auto &names = FilterEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == QLatin1String(names[i]))
            return E(i);
    return E{};
}

QString amountText(const std::optional<double> &bound)
{
    return bound ? OrderText::plainReal(*bound) : QString();
}

// The thin line between the header and the sections.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.outlineVariant);
    }
};
} // namespace

ContactStatementFilterPage::ContactStatementFilterPage(ContactStatementFilterState initial, int totalRows, Clock clock,
                                                       QWidget *parent)
    : QWidget(parent), m_clock(clock ? std::move(clock) : Clock(&DateTime::now)), m_pending(std::move(initial)),
      m_minCtrl(new VTextController(amountText(m_pending.amountRange().min()), this)),
      m_maxCtrl(new VTextController(amountText(m_pending.amountRange().max()), this))
{
    setObjectName(QStringLiteral("contactStatementFilterPage"));
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new FilterSheetHeader(
        ResponsiveContext::localized(this, u"Filter statement"_qs, u"تصفية كشف الحساب"_qs), m_pending.activeCount(),
        [this] { dismiss(); }, this);
    layout->addWidget(m_header);
    layout->addWidget(new Divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("contactStatementFilterScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    auto *card = new FilterGroupedCard({}, content);
    for (int i = 0; i < sectionCount; ++i) {
        const auto section = Section(i);
        const SectionInfo &info = sections[i];
        QWidget *body = nullptr;
        switch (section) {
        case Section::date:
            body = dateBody();
            break;
        case Section::txnKind:
            body = choiceBody(u"kindChip_"_qs, namesOf<VoucherTxnKind>());
            break;
        case Section::paymentStatus:
            body = choiceBody(u"statusChip_"_qs, namesOf<PaymentStatus>());
            break;
        case Section::amount:
            body = amountBody();
            break;
        case Section::sort:
            body = choiceBody(u"sortChip_"_qs, namesOf<AmountSort>());
            break;
        }
        body->setObjectName(QStringLiteral("sectionBody_") + QLatin1String(info.key));
        FilterAccordionRow::Options options;
        options.icon = info.icon;
        options.title = QString::fromUtf16(rtl ? info.ar : info.en);
        options.onTap = [this, section] { toggle(section); };
        options.body = body;
        options.isLast = i == sectionCount - 1;
        auto *row = new FilterAccordionRow(options, card);
        row->setObjectName(QStringLiteral("sectionRow_") + QLatin1String(info.key));
        m_rows[std::size_t(i)] = row;
        card->addRow(row);
    }
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_footer = new FilterSheetFooter(
        {}, [this] { apply(); }, this);
    // The rows loaded when the sheet opened, not recounted as the copy changes.
    m_footer->setMatchCount(totalRows);
    layout->addWidget(m_footer);
    refresh();
}

ContactStatementFilterPage::~ContactStatementFilterPage() = default;

ContactStatementFilterPage *ContactStatementFilterPage::open(QWidget *context, ContactStatementFilterState initial,
                                                             int totalRows, Clock clock)
{
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction.
    auto *page = new ContactStatementFilterPage(std::move(initial), totalRows, std::move(clock), context->window());
    VSheet::openDraggable(context, page, sheetHeights);
    return page;
}

QCoro::Task<std::optional<ContactStatementFilterState>>
ContactStatementFilterPage::show(QWidget *context, ContactStatementFilterState initial, int totalRows, Clock clock)
{
    ContactStatementFilterPage *page = open(context, std::move(initial), totalRows, std::move(clock));
    if (!page)
        co_return std::nullopt;
    auto closed = untilSheetClosed<ContactStatementFilterPage, std::optional<ContactStatementFilterState>>(
        page, [](const ContactStatementFilterPage &sheet) { return sheet.result(); });
    co_return co_await closed;
}

QCoro::Task<std::optional<ContactStatementFilterState>>
showContactStatementFilterPage(QWidget *context, ContactStatementFilterState current, int totalRows)
{
    auto answered = ContactStatementFilterPage::show(context, std::move(current), totalRows);
    co_return co_await answered;
}

QWidget *ContactStatementFilterPage::dateBody()
{
    auto *body = new QWidget;
    auto *wrap = new VWrapLayout(body, chipGap, chipGap);
    for (const Labels::Preset &preset : Labels::presets(ResponsiveContext::isRtl(this), m_clock())) {
        auto *chip = new OrdersChoiceChip(preset.label, false, {}, body);
        const QString name = u"dateChip_"_qs + preset.key;
        chip->setObjectName(name);
        connect(chip, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        wrap->addWidget(chip);
        m_chips[name] = chip;
    }
    OrdersChoiceChip::Look custom;
    custom.icon = VIcons::calendar;
    custom.iconColor = AppTheme::of(this).colorScheme.primary;
    auto *chip = new OrdersChoiceChip(QString(), false, custom, body);
    chip->setObjectName(u"dateChip_custom"_qs);
    connect(chip, &QAbstractButton::clicked, this, [this] { (void)pickRange(); });
    wrap->addWidget(chip);
    m_chips[chip->objectName()] = chip;
    return body;
}

QWidget *ContactStatementFilterPage::choiceBody(const QString &prefix, const std::vector<QString> &names)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *body = new QWidget;
    auto *wrap = new VWrapLayout(body, chipGap, chipGap);
    for (const QString &value : names) {
        OrdersChoiceChip::Look look;
        QString label;
        if (prefix == u"kindChip_") {
            const auto kind = valueOf<VoucherTxnKind>(value);
            label = Labels::kind(kind, Labels::Place::option, rtl);
            look.dot = Labels::kindColor(kind);
        } else if (prefix == u"statusChip_") {
            const auto status = valueOf<PaymentStatus>(value);
            label = Labels::status(status, Labels::Place::option, rtl);
            look.dot = Labels::statusColor(status);
        } else {
            const auto sort = valueOf<AmountSort>(value);
            label = Labels::sort(sort, rtl);
            look.icon = sort == AmountSort::none   ? VIcons::clock
                        : sort == AmountSort::desc ? VIcons::arrowDown
                                                   : VIcons::arrowUp;
        }
        auto *chip = new OrdersChoiceChip(label, false, look, body);
        const QString name = prefix + value;
        chip->setObjectName(name);
        connect(chip, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        wrap->addWidget(chip);
        m_chips[name] = chip;
    }
    return body;
}

QWidget *ContactStatementFilterPage::amountBody()
{
    return new FilterRangeBody(m_minCtrl, m_maxCtrl, [this] { commitAmount(); });
}

OrdersChoiceChip *ContactStatementFilterPage::chip(const QString &objectName) const
{
    const auto found = m_chips.find(objectName);
    return found == m_chips.end() ? nullptr : found->second;
}

void ContactStatementFilterPage::choose(const QString &chipName)
{
    const QString value = chipName.section(u'_', 1);
    if (chipName.startsWith(u"dateChip_")) {
        // Worked out again at the tap, so a sheet left open overnight picks the new day.
        for (const Labels::Preset &preset : Labels::presets(false, m_clock()))
            if (preset.key == value)
                setPending(m_pending.copyWith({.dateRange = preset.range}));
    } else if (chipName.startsWith(u"kindChip_")) {
        setPending(m_pending.copyWith({.txnKind = valueOf<VoucherTxnKind>(value)}));
    } else if (chipName.startsWith(u"statusChip_")) {
        setPending(m_pending.copyWith({.paymentStatus = valueOf<PaymentStatus>(value)}));
    } else if (chipName.startsWith(u"sortChip_")) {
        setPending(m_pending.copyWith({.sort = valueOf<AmountSort>(value)}));
    }
}

QCoro::Task<void> ContactStatementFilterPage::pickRange()
{
    if (m_picking)
        co_return;
    m_picking = true;
    QPointer<ContactStatementFilterPage> self(this);
    const DateRange &range = m_pending.dateRange();
    std::optional<VDateRangePicker::Range> initial;
    if (range.start() && range.end()) {
        initial = VDateRangePicker::Range{QDateTime::fromMSecsSinceEpoch(range.start()->toMSecs()).date(),
                                          QDateTime::fromMSecsSinceEpoch(range.end()->toMSecs()).date()};
    }
    const int year = QDateTime::fromMSecsSinceEpoch(m_clock().toMSecs()).date().year();
    auto picking = VDateRangePicker::pick(this, initial, QDate(year - 5, 1, 1), QDate(year + 1, 1, 1));
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!self)
        co_return;
    m_picking = false;
    if (picked)
        setPending(m_pending.copyWith({.dateRange = DateRange::forDays(picked->start, picked->end)}));
}

bool ContactStatementFilterPage::isExpanded(Section section) const
{
    return m_rows[std::size_t(section)]->isExpanded();
}

void ContactStatementFilterPage::toggle(Section section)
{
    FilterAccordionRow *row = m_rows[std::size_t(section)];
    row->setExpanded(!row->isExpanded());
}

void ContactStatementFilterPage::setPending(const ContactStatementFilterState &next)
{
    m_pending = next;
    refresh();
}

void ContactStatementFilterPage::refresh()
{
    m_header->setActiveCount(m_pending.activeCount());
    if (m_pending.isEmpty())
        m_footer->setOnReset({});
    else
        m_footer->setOnReset([this] { reset(); });
    for (int i = 0; i < sectionCount; ++i)
        m_rows[std::size_t(i)]->setSummary(summary(Section(i)));

    const DateTime now = m_clock();
    const DateRange &range = m_pending.dateRange();
    const bool custom = Labels::isCustom(range, now);
    const QString preset = custom ? QString() : Labels::presetKey(range, now);
    const auto select = [this](const QString &name, bool selected) {
        if (OrdersChoiceChip *c = chip(name))
            c->setSelected(selected);
    };
    for (const QString &key : {u"all"_qs, u"today"_qs, u"month"_qs, u"last30"_qs})
        select(u"dateChip_"_qs + key, key == preset);
    select(u"dateChip_custom"_qs, custom);
    if (OrdersChoiceChip *c = chip(u"dateChip_custom"_qs))
        c->setLabel(custom ? Labels::dateChip(range, ResponsiveContext::isRtl(this))
                           : ResponsiveContext::localized(this, u"Custom"_qs, u"مخصّص"_qs));
    for (const QString &name : namesOf<VoucherTxnKind>())
        select(u"kindChip_"_qs + name, name == QLatin1String(FilterEnum::name(m_pending.txnKind())));
    for (const QString &name : namesOf<PaymentStatus>())
        select(u"statusChip_"_qs + name, name == QLatin1String(FilterEnum::name(m_pending.paymentStatus())));
    for (const QString &name : namesOf<AmountSort>())
        select(u"sortChip_"_qs + name, name == QLatin1String(FilterEnum::name(m_pending.sort())));
}

void ContactStatementFilterPage::commitAmount()
{
    setPending(m_pending.copyWith({.amountRange = AmountRange(AmountRange::parseBound(m_minCtrl->text()),
                                                              AmountRange::parseBound(m_maxCtrl->text()))}));
}

void ContactStatementFilterPage::reset()
{
    // The copy first: clearing the fields commits their amounts again.
    m_pending = ContactStatementFilterState::empty();
    m_minCtrl->clear();
    m_maxCtrl->clear();
    setPending(ContactStatementFilterState::empty());
}

void ContactStatementFilterPage::apply()
{
    m_result = m_pending;
    closeSheet();
}

void ContactStatementFilterPage::dismiss()
{
    m_result.reset();
    closeSheet();
}

void ContactStatementFilterPage::closeSheet()
{
    VSheet::closeHolding(this);
}

QString ContactStatementFilterPage::summary(Section section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    switch (section) {
    case Section::date:
        return Labels::dateSummary(m_pending.dateRange(), rtl);
    case Section::txnKind:
        return Labels::kind(m_pending.txnKind(), Labels::Place::summary, rtl);
    case Section::paymentStatus:
        return Labels::status(m_pending.paymentStatus(), Labels::Place::summary, rtl);
    case Section::amount:
        return Labels::amountSummary(m_pending.amountRange(), rtl);
    case Section::sort:
        return Labels::sort(m_pending.sort(), rtl);
    }
    return {};
}
