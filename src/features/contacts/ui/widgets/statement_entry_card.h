#pragma once

#include "features/contacts/data/statement_entry.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class VIcon;
class VText;
class QLabel;

// One statement row: what kind of document it is, when and under which number, its amount on
// the debit (red) or credit (green) side and the running balance. A row that names its voucher
// opens it on a tap (a purchase's row the purchase invoice its description names); rows
// without one, the server's and the account statement's, show no chevron and open nothing.
class StatementEntryCard : public QWidget
{
    Q_OBJECT

public:
    struct BadgeColors
    {
        QColor background;
        QColor text;
        bool operator==(const BadgeColors &) const = default;
    };

    static constexpr QColor debitInk{0xE5, 0x39, 0x35};
    static constexpr QColor debitTile{0xF4, 0x43, 0x36};
    static constexpr QColor creditInk{0x43, 0xA0, 0x47};
    static constexpr QColor creditTile{0x4C, 0xAF, 0x50};

    StatementEntryCard(AppScope &scope, StatementEntry entry, QWidget *parent = nullptr);

    const StatementEntry &entry() const { return m_entry; }
    // Shows another row in the same card (the statement list paints its rows with one card).
    void setEntry(StatementEntry entry);
    bool isTappable() const { return m_entry.voucherId.has_value(); }

    // An invoice booked or a debit above zero is on the debit side; everything else, a zero row
    // included, on the credit side.
    static bool isDebitSide(const StatementEntry &entry);
    static double shownAmount(const StatementEntry &entry);
    // The document's kind in the layout's language; an unknown type shows as it is.
    static QString typeLabel(const QString &voucherType, bool rtl);
    static BadgeColors badgeColors(const QString &voucherType);
    // The purchase invoice number a purchase row's description names after "#", if any.
    static std::optional<QString> purchaseInvoiceNumber(const QString &description);

    // What a tap does: opens the purchase invoice or the voucher behind the row.
    QCoro::Task<void> open();

    QSize sizeHint() const override;

signals:
    // After a tap pushed the route of the row's document.
    void opened(const QString &routeName, const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    AppScope &m_scope;
    StatementEntry m_entry;
    VText *m_title;
    QLabel *m_badge;
    VText *m_meta;
    VText *m_description;
    VText *m_amount;
    VText *m_balance;
    VIcon *m_chevron;
};
