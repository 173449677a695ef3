#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// A figure of the detail's money cards: a small muted caption over the amount (two decimals, no
// symbol) in bold, on one line, the type shrunk when the tile is too narrow for it. Without a
// colour the amount takes the theme's text colour.
class OrderAmountTile : public QWidget
{
    Q_OBJECT

public:
    OrderAmountTile(const QString &label, double amount, std::optional<QColor> color, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    double amount() const { return m_amount; }
    // The amount as shown.
    const QString &amountText() const { return m_text; }
    // The colour the amount is drawn in now.
    QColor amountColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
    double m_amount;
    QString m_text;
    std::optional<QColor> m_color;
};
