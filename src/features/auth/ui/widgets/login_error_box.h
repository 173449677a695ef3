#pragma once

#include <QWidget>

class VIcon;
class VText;

// The failure of the last sign-in attempt: an error icon and the text, in the error colours.
// The text comes from the server at times and is shown as plain text.
class LoginErrorBox : public QWidget
{
    Q_OBJECT

public:
    explicit LoginErrorBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    VIcon *m_icon;
    VText *m_text;
};
