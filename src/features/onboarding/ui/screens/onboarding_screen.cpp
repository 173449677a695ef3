/*
 * Shows the introduction pages with a page indicator, a skip button and a button that moves
 * forward or ends the introduction. The language is read once, during construction, and both the
 * pages and the button labels are built from that stored choice. The page view is the source of
 * the current index: its signals drive the indicator, the index and the labels, while the forward
 * button only asks it to move. Skipping and pressing the button on the last page end in the same
 * signal.
 */
#include "features/onboarding/ui/screens/onboarding_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/onboarding/ui/widgets/onboarding_page.h"
#include "features/onboarding/ui/widgets/onboarding_page_content.h"
#include "features/onboarding/ui/widgets/page_view.h"
#include "features/onboarding/ui/widgets/worm_page_indicator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// English when the English messages are active, Arabic otherwise (also before any are).
bool speaksEnglish()
{
    // The messages may not be set yet, hence the null check before asking for their language.
    const AppLocalizations *l10n = AppLocalizations::of();
    return l10n && l10n->isEnglish();
}

} // namespace

OnboardingScreen::OnboardingScreen(AppScope &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboardingScreen"));
    // This must be settled before buildPages() and showLabels(), which both read it. It is not
    // refreshed later, so a screen keeps the language it was built with.
    m_english = speaksEnglish();

    m_skip = new QPushButton(this);
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    styleSkip();
    connect(m_skip, &QPushButton::clicked, this, &OnboardingScreen::finished);

    m_pages = new PageView(this);
    m_pages->setObjectName(QStringLiteral("onboardingPages"));
    buildPages();
    // The indicator is given the page count here, so the pages have to be added first.
    m_indicator = new WormPageIndicator(m_pages->count(), this);
    m_indicator->setObjectName(QStringLiteral("onboardingIndicator"));
    connect(m_pages, &PageView::positionChanged, m_indicator, &WormPageIndicator::setPosition);
    // Connected only after buildPages(), and showLabels() writes to m_next, which is created
    // further down; nothing may change the page before that button exists.
    connect(m_pages, &PageView::currentPageChanged, this, [this](int index) {
        m_index = index;
        showLabels();
    });

    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("onboardingNext"));
    m_next->setProperty("variant", QStringLiteral("filled"));
    m_next->setDefault(true);
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setFixedHeight(buttonHeight);
    m_next->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; font-size: 16px; font-weight: 600; }")
                              .arg(int(AppRadius::card)));
    connect(m_next, &QPushButton::clicked, this, &OnboardingScreen::next);

    // Skip sits at the end of the top row: top right in English, top left in Arabic.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(skipMargin, skipMargin, skipMargin, 0);
    top->addStretch(1);
    top->addWidget(m_skip);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(m_pages, 1);
    column->addSpacing(indicatorMargin);
    column->addWidget(m_indicator, 0, Qt::AlignHCenter);
    column->addSpacing(indicatorMargin);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(buttonMarginX, 0, buttonMarginX, buttonMarginBottom);
    bottom->addWidget(m_next);
    column->addLayout(bottom);
    // Kept so that resizeEvent() can change the margins of this row alone, leaving the pages at
    // full width.
    m_buttonRow = bottom;

    setTabOrder(m_skip, m_pages);
    setTabOrder(m_pages, m_next);
    // The first labels are set by hand, once both buttons exist; later ones follow
    // currentPageChanged.
    showLabels();
}

void OnboardingScreen::resizeEvent(QResizeEvent *event)
{
    // The margins grow once the window leaves more than maxButtonWidth between them: a width of
    // 1000 gives (1000 - 480) / 2 = 260 a side and a button of 480, while a width of 500 falls
    // back to 32 a side and a button of 436.
    const int side = std::max(buttonMarginX, (width() - maxButtonWidth) / 2);
    m_buttonRow->setContentsMargins(side, 0, side, buttonMarginBottom);
    QWidget::resizeEvent(event);
}

void OnboardingScreen::styleSkip()
{
    // The accent is too dim on the dark paper; the dark theme takes its bright form.
    const QColor ink = AppColors::pick(AppTheme::brightnessOf(this), AppColors::accent, AppColors::accentBright);
    m_skip->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(ink.name()));
}

void OnboardingScreen::changeEvent(QEvent *event)
{
    // The colour is written into the style sheet as text, so it has to be rebuilt when the theme
    // changes. The null check covers a palette change that comes before the button is created.
    if (event->type() == QEvent::PaletteChange && m_skip)
        styleSkip();
    QWidget::changeEvent(event);
}

int OnboardingScreen::pageCount() const
{
    return m_pages->count();
}

void OnboardingScreen::setPageMoveMs(int ms)
{
    m_pages->setMoveDurationMs(ms);
}

void OnboardingScreen::buildPages()
{
    // Each page gets the page view as its parent, which ties its lifetime to the view.
    for (const OnboardingPage &page : OnboardingPage::all(m_english))
        m_pages->addPage(new OnboardingPageContent(page, m_pages));
}

void OnboardingScreen::showLabels()
{
    m_skip->setText(m_english ? QStringLiteral("Skip") : QStringLiteral("تخطي"));
    const bool last = m_index + 1 == pageCount();
    if (m_english)
        m_next->setText(last ? QStringLiteral("Get Started") : QStringLiteral("Next"));
    else
        m_next->setText(last ? QStringLiteral("ابدأ الآن") : QStringLiteral("التالي"));
}

void OnboardingScreen::next()
{
    // m_index is not advanced here; it changes when the page view reports the new page. With four
    // pages, indexes 0 to 2 move on and index 3 finishes.
    if (m_index < pageCount() - 1)
        m_pages->animateToPage(m_index + 1);
    else
        emit finished();
}
