#pragma once

#include <QAbstractButton>
#include <QColor>

// One voucher type of the journal form's selector, drawn in the type's own colour when chosen.
class JournalTypeChip : public QAbstractButton
{
    Q_OBJECT

public:
    JournalTypeChip(const QString &label, const QColor &color, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_label;
    QColor m_color;
    bool m_selected = false;
};
