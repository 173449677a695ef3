#pragma once

#include <QAbstractButton>

// The small outlined pill that switches the interface language: a globe and "EN" while the
// interface is Arabic, "AR" otherwise. A click runs whatever the screen connected to clicked().
class RegisterLanguageToggle : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int pillHeight = 30;
    static constexpr int paddingX = 10;
    static constexpr int iconSize = 16;
    static constexpr int gap = 6;

    explicit RegisterLanguageToggle(bool arabic, QWidget *parent = nullptr);

    bool isArabic() const { return m_arabic; }
    void setArabic(bool arabic);
    // "EN" or "AR".
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    bool m_arabic;
};
