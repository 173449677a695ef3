/*
 * Offers two language cards and turns a click on either into a locale change followed by a signal.
 * Both cards lead to one function, which sets the locale first and signals second, so whatever
 * opens next can read the language just chosen. The content sits in one column whose side margins
 * are worked out again on each resize. The widget fills its own background in the colour of the
 * current theme.
 */
#include "features/onboarding/ui/screens/language_picker_screen.h"

#include "core/app_scope.h"
#include "core/l10n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "features/onboarding/ui/widgets/language_card.h"
#include "shared/widgets/v_logo_dot.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

LanguagePickerScreen::LanguagePickerScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("languagePickerScreen"));

    // The texts are the same in both languages: the user has not chosen one yet.
    auto *name = new VText(QStringLiteral("فلتانو"),
                           AppTextStyle::sans(28, 700).withLetterSpacing(-0.64).withLineHeight(1.2), this);
    name->setThemedColor(AppColors::ink, AppColors::paper2);
    name->setAlignment(Qt::AlignCenter);
    auto *prompt = new VText(QStringLiteral("Choose Language · اختر اللغة"),
                             AppTextStyle::sans(13, 400, AppColors::muted).withLineHeight(1.6), this);
    prompt->setObjectName(QStringLiteral("languagePrompt"));
    prompt->setAlignment(Qt::AlignCenter);

    m_arabic = new LanguageCard(QStringLiteral("العربية"), QStringLiteral("Arabic"), this);
    m_arabic->setObjectName(QStringLiteral("languageCardArabic"));
    m_english = new LanguageCard(QStringLiteral("English"), QStringLiteral("إنجليزي"), this);
    m_english->setObjectName(QStringLiteral("languageCardEnglish"));
    connect(m_arabic, &LanguageCard::clicked, this, [this] { choose(QStringLiteral("ar")); });
    connect(m_english, &LanguageCard::clicked, this, [this] { choose(QStringLiteral("en")); });

    auto *cards = new QHBoxLayout;
    cards->setSpacing(cardSpacing);
    // Equal stretch factors share the row evenly between the cards, whichever label is longer.
    cards->addWidget(m_arabic, 1);
    cards->addWidget(m_english, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(marginX, marginY, marginX, marginY);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new VLogoDot(logoSize, VLogoTone::accent, QStringLiteral("ف"), this), 0, Qt::AlignHCenter);
    column->addSpacing(logoGap);
    column->addWidget(name);
    column->addSpacing(nameGap);
    column->addWidget(prompt);
    column->addSpacing(promptGap);
    column->addLayout(cards);
    // The spare height is split 1 to 2 between the top and bottom stretch, so 300 spare pixels put
    // 100 above the logo and 200 below the cards.
    column->addStretch(2);
}

void LanguagePickerScreen::choose(const QString &language)
{
    // The language takes effect before anyone hears of the choice; the write is not waited for.
    m_scope.localeNotifier().setLocale(language);
    emit languageChosen();
}

void LanguagePickerScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::pick(AppTheme::brightnessOf(this), AppColors::paper, AppColors::darkPaper));
}

void LanguagePickerScreen::resizeEvent(QResizeEvent *event)
{
    // Half of the width beyond maxContentWidth goes to each side, but never less than marginX. A
    // width of 700 gives (700 - 520) / 2 = 90; a width of 500 gives -10, so 32 is used.
    const int side = std::max(marginX, (width() - maxContentWidth) / 2);
    layout()->setContentsMargins(side, marginY, side, marginY);
    QWidget::resizeEvent(event);
}

void LanguagePickerScreen::changeEvent(QEvent *event)
{
    // paintEvent looks the brightness up each time, so a repaint is enough to follow a theme
    // change.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
