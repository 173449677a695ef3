#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <vector>

class DivergenceListModel;

// The one scrolling list of the reconciliation screen: a header of widgets (the summary, the
// chips and the record bar) scrolling with the cards painted under it, the in-sync banner in
// place of the cards when no card passes the filters, and a blank at the end that the action
// bar may cover. Only the cards in view are painted; a row's place is looked up, so a list of
// any length scrolls at once after a change of filter.
class DivergenceCardView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int gap = 10;
    static constexpr int endBlank = 96;
    static constexpr int maxCardWidth = 760;

    explicit DivergenceCardView(DivergenceListModel *model, QWidget *parent = nullptr);

    // The view takes both; each replaces the one it had.
    void setHeader(QWidget *header);
    void setEmptyBanner(QWidget *banner);
    QWidget *header() const { return m_header; }
    QWidget *emptyBanner() const { return m_banner; }

    // Whether a row offers the quick fix, and what a tap on the card or on its quick fix does.
    void setQuickFixTest(std::function<bool(int row)> test) { m_quickFix = std::move(test); }
    void setOnCardTap(std::function<void(int row)> tap) { m_onCard = std::move(tap); }
    void setOnQuickFix(std::function<void(int row)> tap) { m_onQuickFix = std::move(tap); }

    // Where a row's card and its quick-fix pill are drawn now, in viewport coordinates (empty for
    // a row out of range or without the pill).
    QRect cardRect(int row) const;
    QRect quickFixRect(int row) const;
    int rowAt(const QPoint &viewportPoint) const;
    // Scrolls so the row's card is in view.
    void scrollToRow(int row);
    // The rows whose cards the last paint drew.
    std::pair<int, int> paintedRows() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The cards' offsets, counted again only when the rows change: a card's height depends on
    // its row alone, while the header, the banner and the width change far more often.
    void recountRows();
    void relayout();
    void placeWidgets();
    int headerHeight() const;
    int cardsTop() const;
    QRect cardColumn() const;
    bool showsBanner() const;
    int bannerHeight() const;

    DivergenceListModel *m_model;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_banner;
    std::function<bool(int)> m_quickFix;
    std::function<void(int)> m_onCard;
    std::function<void(int)> m_onQuickFix;
    // The top of each row's card from the top of the first card, and one past the last.
    std::vector<int> m_offsets;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_pressedOnFix = false;
    std::pair<int, int> m_painted{0, -1};
};
