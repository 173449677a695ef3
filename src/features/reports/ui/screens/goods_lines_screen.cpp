/*
 * Holds the common body of the goods line reports: a summary row, a list that gives way to an
 * empty message, and the sheet and edit dialog for a line. A derived report supplies the figures
 * through virtual methods; start reads them, and after that each change signal leads to
 * followFigures and so to showReport. Picking a period, saving an edit and opening a record all
 * finish later, so their callbacks hold a guarded pointer to the screen. The texts' prefix keeps
 * the object names of the reports apart.
 */
#include "features/reports/ui/screens/goods_lines_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/reports/data/goods_line_input.h"
#include "features/reports/providers/kept_date_filter.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_delegate.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "features/reports/ui/widgets/report_summary_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

GoodsLinesScreen::GoodsLinesScreen(AppScope &scope, Texts texts, KeptDateFilter &dates, KeptReportEntry &figures,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_texts(std::move(texts)), m_dates(dates)
{
    // Refers to the member, since the parameter's texts have been moved out by now.
    const QString &prefix = m_texts.prefix;
    setObjectName(prefix + u"Screen"_qs);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *summary = new ReportSummaryRow(
        {{pick(u"Lines"_qs, u"السطور"_qs), ReportSummaryRow::Tone::primary},
         {pick(u"Total Qty"_qs, u"إجمالي الكمية"_qs), ReportSummaryRow::Tone::blue},
         {m_texts.valueLabel, ReportSummaryRow::Tone::green}},
        content);
    summary->setObjectName(prefix + u"Summary"_qs);
    // showReport fills these by position, so the order of the three entries above must stay lines,
    // quantity, value.
    m_figures = summary->values();
    column->addWidget(summary);

    m_body = new QStackedWidget(content);
    m_model = new GoodsLinesModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(prefix + u"List"_qs);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new GoodsLineDelegate(m_list));
    // Lets the view measure one row and use that size for the rest, which holds only while the
    // delegate gives every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int side = int(ResponsiveContext::contentPadding(this));
    m_body->setContentsMargins(side, side / 2, side, side / 2);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openLine(index.row()); });
    m_empty = new VEmptyState(m_texts.empty, m_body);
    m_empty->setObjectName(prefix + u"Empty"_qs);
    m_empty->setDsIcon(m_texts.emptyIcon);
    m_empty->setTone(VEmptyTone::neutral);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    m_frame = new ServerReportFrame(prefix, m_texts.title, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setOnPickRange([this] { (void)pickRange(); });
    m_frame->setOnFetchAgain([this] { fetchAgain(); });
    m_frame->showRange(m_dates.filter());
    // The range is shown again before the figures are followed, so the frame names the current
    // period even when there are no figures to show yet.
    connect(&figures, &KeptReportEntry::changed, this, [this] {
        m_frame->showRange(m_dates.filter());
        followFigures();
    });
}

// Kept out of the constructor because both calls are pure virtual in this class and could not
// reach the derived report while the base is being built. The second call shows figures that were
// already held, for which no change signal need come.
void GoodsLinesScreen::start()
{
    readFigures();
    followFigures();
}

QString GoodsLinesScreen::pick(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QString GoodsLinesScreen::documentText(const QString &number) const
{
    return m_texts.document.word + u" #"_qs + number;
}

// A picker closed without a choice fetches nothing, and neither does one that outlives the screen.
QCoro::Task<void> GoodsLinesScreen::pickRange()
{
    QPointer<GoodsLinesScreen> self(this);
    auto picking = m_frame->pickInto(m_dates, m_scope.service<ReportState>().now());
    const bool picked = co_await picking;
    if (self && picked)
        fetchForNewPeriod();
}

// The totals are written as given and do not depend on count: with a count of 0 they still appear,
// above the empty message. Quantity and value get two decimals, so 12.5 reads 12.50.
void GoodsLinesScreen::showReport(qint64 items, double quantity, double value, int count, GoodsLinesModel::Make make)
{
    m_figures[0]->setText(QString::number(items));
    m_figures[1]->setText(QString::number(quantity, 'f', 2));
    m_figures[2]->setText(QString::number(value, 'f', 2));
    m_model->setLines(count, std::move(make));
    m_body->setCurrentWidget(count == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

// Offers the document first, then one entry for the edit, then the product. Ids are copied into
// the callbacks because they run after the caller's line may be gone.
GoodsLineSheet *GoodsLinesScreen::showSheet(const SheetLine &line)
{
    QPointer<GoodsLinesScreen> self(this);
    const QString &prefix = m_texts.prefix;
    std::vector<GoodsLineSheet::Entry> entries;
    entries.push_back({m_texts.openName, VIcons::invoice, m_texts.openTitle, documentText(line.documentNumber),
                       [self, id = line.documentId] {
                           if (self)
                               (void)self->openRecord(self->m_texts.document.route, self->m_texts.document.kind, id);
                       }});
    // Three cases: an open document with an editable line gets the working edit, an open one
    // without gets the same title under a lock, and a settled one gets the locked title. The last
    // two carry no action.
    if (line.open && line.canEdit)
        entries.push_back({m_texts.editName, VIcons::edit, m_texts.editTitle, line.current, line.edit});
    else if (line.open)
        // The server named the line so that no edit can name it back.
        entries.push_back({m_texts.editName, VIcons::lock, m_texts.editTitle, QString(), nullptr});
    else
        entries.push_back({prefix + u"Locked"_qs, VIcons::lock, m_texts.lockedTitle, QString(), nullptr});
    entries.push_back({prefix + u"EditProduct"_qs, VIcons::product, pick(u"Edit Product"_qs, u"تعديل المنتج"_qs),
                       QString(), [self, id = line.productId] {
                           if (self)
                               (void)self->openRecord(u"product-edit"_qs, ServerRecordIds::Kind::product, id);
                       }});
    return GoodsLineSheet::open(this, line.productName, std::move(entries));
}

// The dialog starts from the current quantity as text; the parser and the message for a refused
// entry travel with the field.
GoodsLineEditDialog::Field GoodsLinesScreen::quantityField(double quantity) const
{
    return {m_texts.prefix + u"Quantity"_qs, pick(u"Quantity"_qs, u"الكمية"_qs), NumberText::write(quantity),
            [](const QString &text) { return GoodsLineInput::quantity(text); },
            pick(u"Quantity must be > 0"_qs, u"يجب أن تكون الكمية أكبر من صفر"_qs)};
}

GoodsLineEditDialog *GoodsLinesScreen::showEdit(const QString &title, std::vector<GoodsLineEditDialog::Field> fields,
                                                GoodsLineEditDialog::Save save)
{
    QPointer<GoodsLinesScreen> self(this);
    return GoodsLineEditDialog::open(this, title, std::move(fields), std::move(save), [self] {
        // Goes through the frame, as its own fetch button does, so a saved edit and a manual
        // refresh take the same path.
        if (self)
            self->frame()->fetchAgain();
    });
}

// The arguments are taken by value because the coroutine is suspended during the lookup, when the
// caller's strings may no longer exist.
QCoro::Task<void> GoodsLinesScreen::openRecord(QString route, ServerRecordIds::Kind kind, QString serverId)
{
    QPointer<GoodsLinesScreen> self(this);
    auto finding = ServerRecordIds::localId(m_scope, kind, serverId);
    const QString local = co_await finding;
    // Checked before the router is looked up, since that search starts from this widget.
    if (!self)
        co_return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(route, {{u"id"_qs, local}});
}
