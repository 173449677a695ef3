/*
 * Shows one page at a time in a stacked layout: skeleton, error, notice or record. beginRead()
 * numbers each read, and the outcome comes back through showRecord(), showMissing() or
 * showError(), which all end in showPage(). That method takes over the new page and disposes of
 * the one before. Retry and writes to followed tables both run the reload callback, and do nothing
 * while none is set.
 */
#include "shared/widgets/v_record_page.h"

#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_icons.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// A record read again after a write shows a page built anew; it opens where the reader was in the
// one it replaces, not at its top, once its content is tall enough to get there.
void keepScrolledPlace(QWidget *from, QWidget *to)
{
    auto *before = from ? from->findChild<QScrollArea *>() : nullptr;
    auto *after = to->findChild<QScrollArea *>();
    if (!before || !after)
        return;
    const int place = before->verticalScrollBar()->value();
    if (place == 0)
        return;
    QScrollBar *bar = after->verticalScrollBar();
    // The handle exists only once connect() has returned, yet the lambda needs it to disconnect
    // itself, so both share it through a pointer.
    auto reached = std::make_shared<QMetaObject::Connection>();
    *reached = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, place, reached](int, int maximum) {
        // The range grows as the content is laid out. For a place of 500, a maximum of 300 scrolls
        // to 300 for now; a later maximum of 800 scrolls to 500 and ends the following.
        bar->setValue(std::min(place, maximum));
        if (maximum >= place)
            QObject::disconnect(*reached);
    });
    // Once the reader scrolls, the place is theirs.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [reached] { QObject::disconnect(*reached); });
}

} // namespace

VRecordPage::VRecordPage(const QString &namePrefix, Skeleton skeleton, QWidget *parent)
    : QWidget(parent), m_prefix(namePrefix), m_skeleton(skeleton), m_stack(new QStackedLayout(this))
{
    // The pages fill the screen's body edge to edge, as they would without this widget between.
    m_stack->setContentsMargins(0, 0, 0, 0);
}

VRecordPage::~VRecordPage() = default;

void VRecordPage::follow(AppDatabase &db, const QStringList &tables)
{
    m_followed = QSet<QString>(tables.begin(), tables.end());
    // Passing `this` as context ends the connection with the page. One notice causes one reload
    // here, however many followed tables it names.
    connect(&db, &AppDatabase::tablesChanged, this, [this](const QSet<QString> &changed) {
        if (m_reload && changed.intersects(m_followed))
            m_reload();
    });
}

QString VRecordPage::failureText()
{
    return currentError();
}

quint64 VRecordPage::beginRead()
{
    if (m_state != State::shown)
        showPage(State::loading, buildSkeleton());
    // read() compares this number with m_reads once its answer is in: if read 4 starts while read
    // 3 waits, read 3 finds 4 and drops its answer.
    return ++m_reads;
}

QWidget *VRecordPage::buildSkeleton() const
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    const int side = int(ResponsiveContext::contentPadding(this));
    // A centred skeleton has a stretch above and below it; otherwise it starts 8 pixels from the
    // top with a stretch only below.
    column->setContentsMargins(side, m_skeleton.centred ? 0 : 8, side, 0);
    if (m_skeleton.centred)
        column->addStretch(1);
    auto *shimmer = new VLoadingShimmer(m_skeleton.type, m_skeleton.count, std::nullopt, page);
    shimmer->setObjectName(m_prefix + QStringLiteral("Loading"));
    column->addWidget(shimmer);
    column->addStretch(1);
    return page;
}

void VRecordPage::showRecord(QWidget *page)
{
    showPage(State::shown, page);
}

VEmptyState *VRecordPage::notice(const QString &objectName, const QString &text, const VIconData &icon)
{
    auto *empty = new VEmptyState(text);
    empty->setObjectName(objectName);
    empty->setDsIcon(icon);
    empty->setTone(VEmptyTone::neutral);
    return empty;
}

void VRecordPage::showMissing(const QString &objectName, const QString &text, const VIconData &icon)
{
    showPage(State::missing, notice(objectName, text, icon));
}

void VRecordPage::showError(const QString &error)
{
    m_error = error;
    auto *page = new VErrorState(m_prefix, ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs),
                                 ResponsiveContext::localized(this, u"Retry"_qs, u"إعادة المحاولة"_qs), this);
    page->setObjectName(m_prefix + QStringLiteral("Error"));
    page->setText(ResponsiveContext::failureText(this, error));
    // The callback is looked up when Retry is pressed, so one set after this page was built is
    // used too.
    page->setOnRetry([this] {
        if (m_reload)
            m_reload();
    });
    showPage(State::error, page);
}

void VRecordPage::showPage(State state, QWidget *page)
{
    // This runs while m_page is still the old page, and before the new one enters the stack, so
    // that range changes from its layout there are caught.
    if (state == State::shown && m_state == State::shown)
        keepScrolledPlace(m_page, page);
    m_state = state;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // Retry can lead here while the error page is still handling the press, so the old page is
    // deleted later, not at once.
    if (m_page)
        m_page->deleteLater();
    m_page = page;
}
