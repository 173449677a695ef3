#pragma once

#include "shared/widgets/v_modal_overlay.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
template <class T> class QPromise;

// "Change Status": a small modal dialog over the window listing the statuses an order may move
// to, each with its status pill and name. A pick closes it with that status; a tap on the
// barrier, Escape or the window going away close it with none.
class OrderStatusDialog : public VModalOverlay
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 360;

    // Asks over the window of `context` and gives the status picked, or none.
    static QCoro::Task<std::optional<QString>> ask(QWidget *context, QStringList statuses);
    // Opens the dialog and returns it; `finished` tells the answer, then it deletes itself.
    static OrderStatusDialog *open(QWidget *context, const QStringList &statuses);

    ~OrderStatusDialog() override;

    const QStringList &statuses() const { return m_statuses; }
    // The option of one status, for a tap.
    QAbstractButton *option(const QString &status) const;

    void pick(const QString &status) { finish(status); }
    void dismiss() override { finish(std::nullopt); }

signals:
    void finished(std::optional<QString> status);

private:
    OrderStatusDialog(QWidget *window, QStringList statuses);
    void build();
    void finish(std::optional<QString> status);

    QStringList m_statuses;
    std::shared_ptr<QPromise<std::optional<QString>>> m_promise;
    bool m_answered = false;
};
