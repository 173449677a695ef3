#pragma once

#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

// A page that only says something: the not-found page, the page of a screen that is not built
// yet, and the page shown where the user's role lacks the permission. It carries its text in
// both languages and shows the one of the layout direction, switching when the language does.
class RouteMessagePage : public QWidget
{
    Q_OBJECT

public:
    struct Text
    {
        QString english;
        QString arabic;
    };

    RouteMessagePage(Text title, Text message, QWidget *parent = nullptr);

    // The title and message shown now, in the interface language.
    QString title() const;
    QString message() const;
    // Puts a row (a bar with a back button) above the text, at the top of the page.
    void setTopRow(QLayout *row);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    Text m_title;
    Text m_message;
    QLabel *m_titleLabel;
    QLabel *m_messageLabel;
    QVBoxLayout *m_layout;
};
