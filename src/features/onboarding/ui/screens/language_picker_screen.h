#pragma once

#include <QWidget>

class AppScope;
class LanguageCard;

// The first screen of a first start: the product's mark and two cards, Arabic and English. A
// card sets the interface language at once (the preference is written behind it) and the
// screen then announces languageChosen(), on which the onboarding opens in that language.
class LanguagePickerScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int marginX = 32;
    static constexpr int marginY = 48;
    static constexpr int logoSize = 72;
    static constexpr int logoGap = 28;
    static constexpr int nameGap = 6;
    static constexpr int promptGap = 40;
    static constexpr int cardSpacing = 12;
    // On a wide window the column keeps this width, centred, so the cards stay card-shaped.
    static constexpr int maxContentWidth = 520;

    explicit LanguagePickerScreen(AppScope &scope, QWidget *parent = nullptr);

    LanguageCard *arabicCard() const { return m_arabic; }
    LanguageCard *englishCard() const { return m_english; }

signals:
    void languageChosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(const QString &language);

    AppScope &m_scope;
    LanguageCard *m_arabic;
    LanguageCard *m_english;
};
