#pragma once

#include <QWidget>

class VText;

// Why the last attempt failed, in a box tinted in the error colour above the step's buttons.
// The message is shown as plain text: it may be the server's own words.
class RegisterErrorBanner : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterErrorBanner(QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    VText *m_text;
};
