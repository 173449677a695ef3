#pragma once

#include "features/vouchers/ui/widgets/voucher_looks.h"

#include <QWidget>

// A pill that works its look out again whenever the theme or the language changes.
class VoucherPillWidget : public QWidget
{
    Q_OBJECT

public:
    VoucherPillLook look() const { return lookFor(VoucherLooks::english(this), brightness()); }
    QString label() const { return look().label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit VoucherPillWidget(QWidget *parent);
    virtual VoucherPillLook lookFor(bool english, Brightness brightness) const = 0;
    virtual VoucherPillMetrics metrics() const = 0;
    virtual const VIconData *icon() const { return nullptr; }

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Brightness brightness() const;
};

// The voucher's type by its name: "Receipt", "Payment", "Journal", "Contra", else the code.
class VoucherTypeBadge : public VoucherPillWidget
{
    Q_OBJECT

public:
    explicit VoucherTypeBadge(QString type, QWidget *parent = nullptr);

protected:
    VoucherPillLook lookFor(bool english, Brightness brightness) const override;
    VoucherPillMetrics metrics() const override { return VoucherLooks::smallMetrics(); }

private:
    QString m_type;
};

// The voucher's status; large on the detail screen, small on the list's cards.
class VoucherStatusBadge : public VoucherPillWidget
{
    Q_OBJECT

public:
    VoucherStatusBadge(QString status, bool large, bool isReversed, QWidget *parent = nullptr);

protected:
    VoucherPillLook lookFor(bool english, Brightness brightness) const override;
    VoucherPillMetrics metrics() const override;

private:
    QString m_status;
    bool m_large;
    bool m_reversed;
};

// Marks a voucher that reverses another.
class VoucherReversalBadge : public VoucherPillWidget
{
    Q_OBJECT

public:
    explicit VoucherReversalBadge(bool large, QWidget *parent = nullptr);

protected:
    VoucherPillLook lookFor(bool english, Brightness brightness) const override;
    VoucherPillMetrics metrics() const override { return VoucherLooks::reversalMetrics(m_large); }
    const VIconData *icon() const override;

private:
    bool m_large;
};
