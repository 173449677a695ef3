#pragma once

#include <QWidget>

class AppScope;
class PageView;
class QLayout;
class QPushButton;
class WormPageIndicator;

// Four introduction pages in the interface language. "Skip" on any page, or the button on the
// last page, announces finished(); the button on the other pages moves to the next page.
class OnboardingScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int skipMargin = 16;
    static constexpr int indicatorMargin = 24;
    static constexpr int buttonMarginX = 32;
    static constexpr int buttonMarginBottom = 32;
    static constexpr int buttonHeight = 52;
    // On a wide window the button keeps this width, centred under the pages.
    static constexpr int maxButtonWidth = 480;

    explicit OnboardingScreen(AppScope &scope, QWidget *parent = nullptr);

    // The index of the page shown.
    int currentPage() const { return m_index; }
    int pageCount() const;
    // How long "Next" takes to move the page (PageView::defaultMoveMs); 0 moves at once.
    void setPageMoveMs(int ms);

signals:
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPages();
    void showLabels();
    void styleSkip();
    void next();

    PageView *m_pages;
    WormPageIndicator *m_indicator;
    QPushButton *m_skip = nullptr;
    QPushButton *m_next;
    QLayout *m_buttonRow;
    bool m_english = false;
    int m_index = 0;
};
