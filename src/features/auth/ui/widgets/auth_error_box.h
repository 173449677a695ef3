#pragma once

#include <QWidget>

struct AppTypeMetrics;
class VIcon;
class VText;

// Why the last sign-in or registration failed: an error icon and the message in a box tinted in
// the error colour. The message may be the server's own words and is shown as plain text, laid
// out in its own direction (an English message in the Arabic interface keeps its closing full
// stop at its end) and kept at the start side of the interface, next to the icon.
class AuthErrorBox : public QWidget
{
    Q_OBJECT

public:
    // textName names the message's text, for tests and user flows.
    AuthErrorBox(const QString &textName, const AppTypeMetrics &textScale, int iconSize, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void layOutText();

    VIcon *m_icon;
    VText *m_text;
};
