#pragma once

#include <QList>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The pages of the registration steps, one shown at a time. They cannot be swiped: only the
// screen moves between them, sliding the old page out and the new one in (the next page comes
// from the reading end, so the slide runs the other way in Arabic).
class RegisterPageView : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterPageView(QWidget *parent = nullptr);

    // The view takes the page.
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.value(index); }
    int currentIndex() const { return m_current; }
    // Shows the page over `duration` with an ease-in-out curve (at once with motion off).
    void moveTo(int index, std::chrono::milliseconds duration);
    bool isMoving() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place(qreal position);

    QList<QWidget *> m_pages;
    int m_current = 0;
    // The page the slide started from, and how far it has come.
    qreal m_from = 0;
    QVariantAnimation *m_slide = nullptr;
};
