#pragma once

#include "core/db/list_status.h"

#include <QAbstractItemModel>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class VButton;
class VEmptyState;
class VErrorState;

// The one place of a list screen that shows where its list stands: the loading shimmer until
// the model's first answer, the error with Retry, the empty state when there are no rows, else
// the rows page the screen built. The pages are named after `namePrefix`: "<prefix>Loading",
// "<prefix>Error" (its children named as VErrorState names them) and "<prefix>Empty".
class VListStates : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, empty, rows };

    // Takes rows as its fourth page.
    VListStates(const QString &namePrefix, QWidget *rows, QWidget *parent = nullptr);

    View view() const { return m_view; }
    QWidget *loadingPage() const { return m_loading; }
    VErrorState *errorState() const { return m_error; }
    QLabel *errorText() const;
    VButton *retryButton() const;
    VEmptyState *emptyState() const { return m_empty; }
    QWidget *rowsPage() const { return m_rows; }

    // What Retry does; while there is nothing to do, the error offers no Retry.
    void setOnRetry(std::function<void()> retry);
    // Rows on screen stay there while a new read loads, instead of the shimmer.
    void setKeepsRowsWhileLoading(bool keep) { m_keepRows = keep; }

    // Shows the page of a model's status and row count (with its error text), and says which.
    View show(ListStatus status, int rowCount, const QString &error = {});
    template <class Model> View follow(const Model &model)
    {
        return show(model.status(), model.rowCount(), model.error());
    }
    // Calls `refresh` on `receiver` whenever the model's status or rows change, for the screen to
    // follow it again.
    template <class Model, class Receiver>
    static void onChanges(Model *model, Receiver *receiver, void (Receiver::*refresh)())
    {
        QObject::connect(model, &Model::statusChanged, receiver, refresh);
        QObject::connect(model, &QAbstractItemModel::modelReset, receiver, refresh);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, receiver, refresh);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, receiver, refresh);
    }

private:
    QStackedLayout *m_stack;
    QWidget *m_loading;
    VErrorState *m_error;
    VEmptyState *m_empty;
    QWidget *m_rows;
    View m_view = View::loading;
    bool m_keepRows = false;
};
