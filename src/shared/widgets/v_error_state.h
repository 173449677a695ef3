#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class VButton;

// A list or page that could not be read: the alert icon, a title, the failure's text as plain
// text, and an outlined retry button, centred. The children are named after `namePrefix`
// ("orders" gives "ordersErrorTitle", "ordersErrorText" and "ordersRetry").
class VErrorState : public QWidget
{
    Q_OBJECT

public:
    VErrorState(const QString &namePrefix, const QString &title, const QString &retryLabel,
                QWidget *parent = nullptr);

    void setText(const QString &text);
    QLabel *textLabel() const { return m_text; }
    VButton *retryButton() const { return m_retry; }
    void setOnRetry(std::function<void()> retry);

private:
    QLabel *m_text;
    VButton *m_retry;
};
