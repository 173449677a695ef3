#pragma once

#include "core/db/date_time.h"
#include "features/vouchers/providers/quick_voucher_providers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_date_field.h"

#include <QColor>
#include <QCoroTask>
#include <QIcon>
#include <QWidget>

#include <optional>
#include <vector>

class AccountRepository;
class VChip;
class VIconButton;
class VText;
class VWrapLayout;

// The parts a one-amount voucher form is made of (the quick receipt and payment, the supplier
// payment): the tinted header with the voucher type's badge, the section labels, the chips of
// the cash sides by their role, a picked contact's field and the voucher date. Each names its
// widgets under the prefix it is given, so a screen's tests find them by name.

// The tinted banner at the top of the form: the icon, the title and its description, and at the
// end the voucher type's badge ("<prefix>Header", "<prefix>HeaderTitle", "<prefix>TypeBadge").
QWidget *buildVoucherTypeHeader(QWidget *parent, const QString &prefix, QColor colour, const QIcon &icon,
                                const QString &title, const QString &description, const QString &type);

// A section's heading: a small icon and the title ("<prefix>Section:<key>").
QWidget *buildVoucherSectionLabel(QWidget *parent, const QString &prefix, const QString &key, const QString &title,
                                  const QIcon &icon);

// The cash sides a form may offer, each the holder of its role.
enum class QuickVoucherSource { cash, bank, pettyCash };

// An account as the form shows it: by its Arabic name in a right-to-left layout when it has one.
struct VoucherAccountChoice
{
    QString id;
    QString name;
    QString code;

    static VoucherAccountChoice of(const QWidget *context, const Account &account);
};

// One chip per offered role holder, in the given order, with its own icon and accent; a thin
// progress bar stands in for each until the holders are known, and a role without one shows
// nothing. Under the chips, once one is chosen, a faded line "<code> - <name>".
class VoucherSourceChips : public QWidget
{
    Q_OBJECT

public:
    struct Chip
    {
        QuickVoucherSource source;
        QColor colour;
    };

    VoucherSourceChips(std::vector<Chip> offered, const QString &prefix, QWidget *parent = nullptr);

    // Reads the holders afresh (a failed look-up offers no chip) and, when none is chosen yet,
    // chooses the main cash; then emits loaded().
    QCoro::Task<void> load(AccountRepository &accounts);
    // The holders, once read (none when the look-up failed: then no chip is offered).
    void setHolders(const std::optional<QuickVoucherAccounts> &holders);
    const std::optional<VoucherAccountChoice> &chosen() const { return m_chosen; }
    void setChosen(const std::optional<VoucherAccountChoice> &chosen);

    // The chips shown now, in their order.
    std::vector<VChip *> chips() const;
    VChip *chip(QuickVoucherSource source) const;
    VText *line() const { return m_line; }

signals:
    // A chip was tapped.
    void chosenChanged();
    void loaded();

private:
    struct Offered
    {
        Chip chip;
        VoucherAccountChoice account;
        VChip *widget = nullptr;
    };

    void refresh();

    std::vector<Chip> m_kinds;
    QString m_prefix;
    std::vector<Offered> m_offered;
    std::optional<VoucherAccountChoice> m_chosen;
    QWidget *m_box;
    VWrapLayout *m_chips;
    std::vector<QWidget *> m_loading;
    VText *m_line;
};

// A field that opens a picker when tapped: the picked name on one line with a clear button, or
// the faded hint with a drop-down arrow ("<prefix>Contact", "…ContactText", "…ContactClear").
class VoucherPickField : public VCard
{
    Q_OBJECT

public:
    VoucherPickField(const QString &hint, const QString &prefix, QWidget *parent = nullptr);

    void setValue(const std::optional<QString> &name);
    VText *text() const { return m_text; }
    VIconButton *clearButton() const { return m_clear; }

signals:
    void tapped();
    void cleared();

private:
    QString m_hint;
    VText *m_text;
    VIconButton *m_clear;
    QWidget *m_arrow;
};

// The voucher date with a calendar icon; a tap opens the date picker from 1 January 2020 to a
// year ahead, and a picked day (its local midnight) replaces the date ("<prefix>Date",
// "…DateText").
class VoucherDateField : public VDateField
{
    Q_OBJECT

public:
    VoucherDateField(DateTime date, const QString &prefix, QWidget *parent = nullptr)
        : VDateField(date, QDate(2020, 1, 1), 365, prefix, parent)
    {
    }
};
