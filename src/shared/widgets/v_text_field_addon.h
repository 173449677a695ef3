#pragma once

#include <QWidget>

// The small tag a VTextField can carry at its end, for example the service's domain after a
// tenant name the user types: muted text on a rounded card-coloured fill. Shown as plain text.
class VTextFieldAddon : public QWidget
{
    Q_OBJECT

public:
    explicit VTextFieldAddon(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont textFont() const;

    QString m_text;
};
