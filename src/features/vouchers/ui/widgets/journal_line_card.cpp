/*
 * Shows one journal line and turns each edit into a complete replacement line. A handler copies
 * m_line, changes its own part and emits the copy; the owner then stores it and calls setLine,
 * which compares the old and new lines and rewrites only the texts that need it. The amount fields
 * carry an extra mark, set by typing or a tap and cleared by a timer, that keeps setLine from
 * rewriting them under the user's cursor. A positive amount on one side empties the other.
 */
#include "features/vouchers/ui/widgets/journal_line_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/cost_center_dropdown.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor debitGreen{0x22, 0xC5, 0x5E};
const QColor creditRed{0xEF, 0x44, 0x44};

// The disc fills the middle 8 of 16 pixels, leaving a transparent margin of 4 on each side.
QIcon dot(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(pixmap);
}
} // namespace

JournalLineCard::JournalLineCard(AppScope &scope, ActiveCostCenterList &costCenters, QWidget *parent) : QWidget(parent)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(this);
    setObjectName(QStringLiteral("journalLineCard"));
    // A QWidget subclass does not paint a style sheet background by itself without this attribute.
    // The object name in the selector keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(u"#journalLineCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs.arg(
        theme.mode.card.name(), theme.mode.border.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("journalLineNumber"));
    const QColor primary = theme.colorScheme.primary;
    m_number->setStyleSheet(u"QLabel { color: %1; background: rgba(%2, %3, %4, 0.1); border-radius: 6px; "
                            u"padding: 2px 8px; font-weight: 600; }"_qs.arg(primary.name())
                                .arg(primary.red())
                                .arg(primary.green())
                                .arg(primary.blue()));
    header->addWidget(m_number, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_remove = new VIconButton(VIcons::trash, tr(u"Remove Line"_qs, u"حذف البند"_qs), VButtonVariant::ghost, this);
    m_remove->setObjectName(QStringLiteral("journalRemoveLineButton"));
    m_remove->setColor(theme.colorScheme.error);
    // The index is read when the button is pressed, not when the handler is made, so a card that
    // setLine has moved reports its present position.
    m_remove->setOnPressed([this] { emit removeRequested(m_index); });
    header->addWidget(m_remove);
    column->addLayout(header);

    m_account = new AccountSearchField(scope, this);
    m_account->setObjectName(QStringLiteral("journalAccountField"));
    connect(m_account, &AccountSearchField::selected, this,
            [this](const QString &id, const QString &name, const QString &code) {
                // Id, name and code are replaced together, so the line never pairs one account's
                // id with another's name.
                JournalEntryLine line = m_line;
                line.accountId = id;
                line.accountName = name;
                line.accountCode = code;
                emitEdited(line);
            });
    column->addWidget(m_account);

    // Debit first, at the start edge, as the totals under the lines and the voucher's detail
    // place it: the right in Arabic.
    auto *amounts = new QWidget(this);
    auto *amountRow = new QHBoxLayout(amounts);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->setSpacing(10);
    const Qt::LayoutDirection direction = ResponsiveContext::isRtl(this) ? Qt::RightToLeft : Qt::LeftToRight;
    // The amount passed in must be a member of the card: the timeout handler keeps a reference to
    // it long after this helper has returned.
    auto makeAmount = [&](Amount &amount, const QString &label, const QColor &color, const char *name, bool debit) {
        amount.text = new VTextController(this);
        amount.field = new VTextField(label, amount.text, amounts);
        amount.field->setObjectName(QString::fromLatin1(name));
        amount.field->setLayoutDirection(direction);
        amount.field->setKeyboardType(VKeyboardType::decimal);
        amount.field->setPrefixIcon(dot(color));
        amount.hold = new QTimer(this);
        // Starting a running timer begins its interval again, so the hold counts from the latest
        // keystroke or tap, not from the first.
        amount.hold->setSingleShot(true);
        amount.hold->setInterval(editingHoldMs);
        connect(amount.hold, &QTimer::timeout, this, [&amount] { amount.editing = false; });
        connect(amount.field, &VTextField::changed, this,
                [this, debit](const QString &text) { amountEdited(debit, text); });
        // Mouse presses land on the inner line edit, not on the field around it, so the filter has
        // to be installed there.
        amount.field->lineEdit()->installEventFilter(this);
        amountRow->addWidget(amount.field, 1);
    };
    makeAmount(m_debitAmount, tr(u"Debit"_qs, u"مدين"_qs), debitGreen, "journalDebitField", true);
    makeAmount(m_creditAmount, tr(u"Credit"_qs, u"دائن"_qs), creditRed, "journalCreditField", false);
    m_debit = m_debitAmount.field;
    m_credit = m_creditAmount.field;
    column->addWidget(amounts);

    m_descriptionText = new VTextController(this);
    m_description = new VTextField(QString(), m_descriptionText, this);
    m_description->setObjectName(QStringLiteral("journalLineDescriptionField"));
    m_description->setHint(tr(u"Line description (optional)"_qs, u"وصف البند (اختياري)"_qs));
    m_description->lineEdit()->setFont(AppTextStyle::sans(12, 400).font());
    connect(m_description, &VTextField::changed, this, [this](const QString &text) {
        JournalEntryLine line = m_line;
        // An emptied field becomes no description instead of an empty one; setLine shows both as
        // empty text.
        line.description = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        emitEdited(line);
    });
    column->addWidget(m_description);

    m_costCenter = new CostCenterDropdown(
        costCenters,
        [this](std::optional<QString> id) {
            JournalEntryLine line = m_line;
            // Choosing "---" arrives as no id and so clears the cost centre of the line.
            line.costCenterId = std::move(id);
            emitEdited(line);
        },
        this);
    column->addWidget(m_costCenter);
}

// Commas are dropped wherever they stand and the point is the decimal mark: "1,234.50" becomes
// 1234.5 and "1,5" becomes 15. Text such as "12a" fails to convert and gives 0. A minus sign is
// accepted, so callers have to deal with negative results themselves.
double JournalLineCard::amountFrom(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (c != u',' && !c.isSpace())
            plain.append(c);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // "inf" and "nan" read as numbers but no ledger can carry them.
    return ok && std::isfinite(value) ? value : 0;
}

QString JournalLineCard::amountText(double amount)
{
    return amount == 0 ? QString() : NumberText::write(amount);
}

void JournalLineCard::setLine(int index, const JournalEntryLine &line, bool removable,
                              std::function<void()> lockedAction)
{
    // This copy must be taken before m_line is overwritten, because the comparisons below need the
    // old values.
    const JournalEntryLine previous = m_line;
    const bool first = !m_hasLine;
    m_index = index;
    m_line = line;
    m_hasLine = true;
    // Positions count from 0 and the label from 1, so index 0 reads "#1".
    m_number->setText(u"#"_qs + QString::number(index + 1));
    m_remove->setVisible(removable);
    m_account->setSelection(line.accountId.value_or(QString()), line.accountName.value_or(QString()));
    m_account->setLockedAction(std::move(lockedAction));
    // The first line has no predecessor to compare with, so its texts are written unconditionally.
    // Later calls touch only what differs.
    if (first) {
        m_debitAmount.text->setText(amountText(line.debit));
        m_creditAmount.text->setText(amountText(line.credit));
        m_descriptionText->setText(line.description.value_or(QString()));
    } else {
        syncAmount(m_debitAmount, previous.debit, line.debit);
        syncAmount(m_creditAmount, previous.credit, line.credit);
        if (line.description != previous.description) {
            const QString text = line.description.value_or(QString());
            // When the user's own typing comes back from the owner, the field already holds the
            // same text and is left alone.
            if (m_descriptionText->text() != text)
                m_descriptionText->setText(text);
        }
    }
    m_costCenter->setCostCenterId(line.costCenterId);
}

// Typing "100" sends 100 out, and when the owner hands that line back the field is still marked as
// being edited, so it keeps "100" instead of turning into "100.0". Later calls with the same
// amount stop at the equality test, so the typed form stays even after the hold has ended.
void JournalLineCard::syncAmount(Amount &amount, double previous, double now)
{
    if (amount.editing || previous == now)
        return;
    const QString text = amountText(now);
    if (amount.text->text() != text)
        amount.text->setText(text);
}

void JournalLineCard::amountEdited(bool debitSide, const QString &text)
{
    Amount &own = debitSide ? m_debitAmount : m_creditAmount;
    Amount &other = debitSide ? m_creditAmount : m_debitAmount;
    // The mark must be set before emitEdited, since the owner may call setLine from within the
    // signal and syncAmount has to find it already in place.
    own.editing = true;
    own.hold->start();
    const double value = amountFrom(text);
    JournalEntryLine line = m_line;
    double &mine = debitSide ? line.debit : line.credit;
    double &theirs = debitSide ? line.credit : line.debit;
    // With 30 in credit, typing 50 in debit empties the credit text and sends debit 50, credit 0.
    if (value > 0) {
        other.text->clear();
        // Ending the other side's hold lets the next setLine write to that field again straight
        // away.
        other.editing = false;
        other.hold->stop();
        mine = value;
        theirs = 0;
    } else {
        // Zero, negative or unreadable text sets only this side to 0. With 30 in credit, typing
        // "-5" in debit sends debit 0 and leaves the 30 standing.
        mine = 0;
    }
    emitEdited(line);
}

// m_line is not updated here. The owner has to answer with setLine before the next edit, or that
// edit starts from the old line and lacks this change.
void JournalLineCard::emitEdited(const JournalEntryLine &line)
{
    emit edited(m_index, line);
}

bool JournalLineCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A tap alone holds the text only as long as a keystroke does: a mark left standing
        // would keep a stale amount on screen after the line under it changed.
        for (Amount *amount : {&m_debitAmount, &m_creditAmount}) {
            if (watched == amount->field->lineEdit()) {
                amount->editing = true;
                amount->hold->start();
            }
        }
    }
    // The press is only observed: passing it to the base class lets the line edit still receive it
    // and place its cursor.
    return QWidget::eventFilter(watched, event);
}
