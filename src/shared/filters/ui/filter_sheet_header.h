#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The top of a filter sheet: a handle, the tune mark, the title, the number of active filter
// groups (hidden at 0) and the close button.
class FilterSheetHeader : public QWidget
{
    Q_OBJECT
public:
    FilterSheetHeader(const QString &title, int activeCount, std::function<void()> onClose, QWidget *parent = nullptr);

    void setActiveCount(int count);
    QLabel *badge() const { return m_badge; }
    QToolButton *closeButton() const { return m_close; }

private:
    QLabel *m_badge;
    QToolButton *m_close;
};
