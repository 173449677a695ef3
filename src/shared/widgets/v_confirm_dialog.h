#pragma once

#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_modal_overlay.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

class VButton;
template <class T> class QPromise;

struct VConfirmOptions
{
    // The button texts; "Confirm" and "Cancel" in the interface language when not given.
    std::optional<QString> confirmLabel{};
    std::optional<QString> cancelLabel{};
    // A red confirm button and tile, for actions that destroy something.
    bool destructive = false;
    // The confirm button's own colour (an orange "proceed"), over the one its style gives.
    std::optional<QColor> confirmColor{};
    // The message centred under the title, for a warning read as a whole.
    bool centredMessage = false;
    // An icon in a tinted tile above the title.
    std::optional<VIconData> dsIcon{};
    // A form under the message (tick boxes, fields); the dialog takes it over. An empty message
    // is left out.
    QWidget *content = nullptr;
    // Takes the keyboard focus when the dialog opens, instead of the cancel button.
    QWidget *initialFocus = nullptr;
    // Runs when the confirm button is pressed (or Enter in the content), before the dialog
    // closes: false keeps it open (a required field left blank). It is the place to read the
    // content's values.
    std::function<bool()> onConfirm{};
};

// A yes-or-no question in a modal dialog over the window (deleting a record, logging out,
// clearing the cart). A translucent barrier covers the window and takes every click and key
// meant for it; a click on the barrier, Escape or the back key dismiss the dialog. The answer is
// true only when the confirm button closed it.
class VConfirmDialog : public VModalOverlay
{
    Q_OBJECT

public:
    // Asks over the window that holds `context` and gives the answer once the dialog closes; a
    // dismissal, or the window going away, answers false.
    static QCoro::Task<bool> show(QWidget *context, const QString &message, const QString &title,
                                  VConfirmOptions options = {});
    using QWidget::show;
    // Opens the dialog and returns it; answered() tells the answer, and the dialog then deletes
    // itself. Null without a context.
    static VConfirmDialog *open(QWidget *context, const QString &message, const QString &title,
                                const VConfirmOptions &options = {});

    ~VConfirmDialog() override;

    static QString defaultConfirmLabel();
    static QString defaultCancelLabel();

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    bool isDestructive() const { return m_options.destructive; }
    VButton *confirmButton() const { return m_confirm; }
    VButton *cancelButton() const { return m_cancel; }
    bool isAnswered() const { return m_answered; }

    // Close the dialog with an answer, as its buttons and the barrier do.
    void confirm()
    {
        if (!m_options.onConfirm || m_options.onConfirm())
            finish(true);
    }
    void cancel() { finish(false); }
    void dismiss() override { finish(false); }

signals:
    void answered(bool confirmed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VConfirmDialog(QWidget *window, const QString &message, const QString &title, const VConfirmOptions &options);

    void build();
    void finish(bool confirmed);
    bool isInForm(const QObject *object) const;

    QString m_message;
    QString m_title;
    VConfirmOptions m_options;
    VButton *m_confirm = nullptr;
    VButton *m_cancel = nullptr;
    std::shared_ptr<QPromise<bool>> m_promise;
    bool m_answered = false;
};
