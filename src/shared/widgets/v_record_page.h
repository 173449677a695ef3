#pragma once

#include "shared/widgets/v_loading_shimmer.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AppDatabase;
class QStackedLayout;
class VEmptyState;
class VIconData;

// The body of a screen that shows one stored record: a skeleton while it is read, the failure
// with a Retry, a notice when there is no such record, or the record's own page. Reads may
// overlap (a reload while one is under way): only the newest one's answer is shown, and a reload
// keeps the record on screen until its answer is in. Names start with the prefix given:
// "<prefix>Loading" on the skeleton, "<prefix>Error" on the error page and the names
// VErrorState gives its children. A page that follows its record's tables reads it again after
// every committed write to one of them, so it shows what the rows hold now.
class VRecordPage : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, error, missing, shown };

    // The skeleton: `count` placeholders of `type`, centred on the page or from its top.
    struct Skeleton
    {
        VShimmerType type = VShimmerType::list;
        int count = 6;
        bool centred = true;
    };

    VRecordPage(const QString &namePrefix, Skeleton skeleton, QWidget *parent = nullptr);
    ~VRecordPage() override;

    State state() const { return m_state; }
    // The state in a screen's own terms: its view enum names loading, error and missing as this
    // one does, and `shown` is what it calls the page of a record it shows now.
    template <class View> View viewAs(View shown) const
    {
        switch (m_state) {
        case State::loading:
            return View::loading;
        case State::error:
            return View::error;
        case State::missing:
            return View::missing;
        case State::shown:
            break;
        }
        return shown;
    }
    // The failure's text while the state is error.
    const QString &error() const { return m_error; }
    // The page shown now.
    QWidget *current() const { return m_page; }
    // What Retry on the error page does, and a followed table's write.
    void setOnReload(std::function<void()> reload) { m_reload = std::move(reload); }
    // Reloads after every committed write to one of `tables`.
    void follow(AppDatabase &db, const QStringList &tables);

    // Reads the record with `reader` (a callable giving a QCoro::Task<std::optional<Record>>) into
    // `record` and calls `arrived`, which shows it; a failure clears `record` and shows the
    // error page. Nothing happens when a newer read has started meanwhile or the page is gone.
    template <class Record, class Read, class Arrived>
    QCoro::Task<void> read(std::optional<Record> &record, Read reader, Arrived arrived)
    {
        QPointer<VRecordPage> self(this);
        const quint64 reading = beginRead();
        std::optional<Record> found;
        std::optional<QString> failure;
        try {
            auto answer = reader();
            found = co_await answer;
        } catch (...) {
            failure = failureText();
        }
        if (!self || reading != m_reads)
            co_return;
        if (failure) {
            record.reset();
            showError(*failure);
            co_return;
        }
        record = std::move(found);
        arrived();
    }

    void showRecord(QWidget *page);
    void showMissing(const QString &objectName, const QString &text, const VIconData &icon);
    void showError(const QString &error);
    // A centred notice with an icon, as the missing page shows one.
    static VEmptyState *notice(const QString &objectName, const QString &text, const VIconData &icon);

private:
    // Starts a read and gives its number; shows the skeleton unless a record is shown.
    quint64 beginRead();
    // The text of the exception being handled.
    static QString failureText();
    void showPage(State state, QWidget *page);
    QWidget *buildSkeleton() const;

    QString m_prefix;
    Skeleton m_skeleton;
    QStackedLayout *m_stack;
    QWidget *m_page = nullptr;
    State m_state = State::loading;
    QString m_error;
    quint64 m_reads = 0;
    std::function<void()> m_reload;
    QSet<QString> m_followed;
};
