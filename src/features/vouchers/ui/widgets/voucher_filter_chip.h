#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// A filter chip of the voucher list: filled with its accent at 20% and outlined and ticked in it
// while selected (the theme's primary colours for a chip without accent), outlined faintly
// otherwise. A press runs its action whether or not it is selected.
class VoucherFilterChip : public QAbstractButton
{
    Q_OBJECT

public:
    VoucherFilterChip(const QString &label, std::optional<QColor> accent, std::function<void()> action,
                      QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<QColor> m_accent;
    bool m_selected = false;
};
