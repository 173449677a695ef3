#pragma once

#include "core/db/date_time.h"
#include "features/returns/data/return_kind.h"
#include "features/returns/data/return_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class QVBoxLayout;
class ReturnLineCard;
class VSegmentedControl;
class ReturnSourceBanner;
class VButton;
class VCard;
class VText;
class VTextController;
class VTextField;

// The form that records a return of either kind: by hand, or loaded from the order (sales) or
// purchase invoice (purchase) it is made from; saved as a draft or approved at once.
//
// The lines are those of ReturnItemsNotifier, which the pickers fill; the form empties them when
// it opens, then loads the source it was opened with. A save runs one at a time. When the
// approval after a successful create fails, the form keeps the new draft's id, so pressing again
// approves that draft instead of making a second return; changing the form afterwards lets go of
// it, and the next press records the form as it is then.
class CreateReturnScreen : public QWidget
{
    Q_OBJECT

public:
    CreateReturnScreen(AppScope &scope, ReturnKind kind, std::optional<QString> sourceId, QWidget *parent = nullptr);
    ~CreateReturnScreen() override;

    ReturnKind kind() const { return m_kind; }
    const std::optional<QString> &sourceId() const { return m_sourceId; }

    // What the form holds now.
    const std::optional<ReturnSource> &linkedSource() const { return m_source; }
    const std::optional<QString> &partyId() const { return m_partyId; }
    const std::optional<QString> &partyName() const { return m_partyName; }
    const DateTime &returnDate() const { return m_returnDate; }
    QString refundMethod() const { return m_refundMethod; }
    bool isBusy() const { return m_busy; }
    // The opening step (emptying the lines, loading the source) has finished.
    bool isOpened() const { return m_opened; }
    // The draft a failed approval left behind, which the next press approves.
    const std::optional<QString> &keptDraftId() const { return m_keptDraftId; }
    double total() const;

    // The user's actions, as the controls run them.
    QCoro::Task<void> save();
    QCoro::Task<void> saveAndApprove();
    QCoro::Task<void> loadFromOrder();
    QCoro::Task<void> pickParty();
    QCoro::Task<void> addItem();
    QCoro::Task<void> pickDate();
    void unlink();
    void setRefundMethod(const QString &method);

    ReturnSourceBanner *banner() const { return m_banner; }
    VCard *partyField() const { return m_partyField; }
    VText *partyText() const { return m_partyText; }
    VCard *dateField() const { return m_dateField; }
    VText *dateText() const { return m_dateText; }
    VButton *loadButton() const { return m_loadButton; }
    VSegmentedControl *refundSegments() const { return m_refund; }
    VTextField *reasonField() const { return m_reasonField; }
    VTextField *notesField() const { return m_notesField; }
    VButton *addItemButton() const { return m_addButton; }
    QList<ReturnLineCard *> lineCards() const { return m_lineCards; }
    VCard *emptyLinesCard() const { return m_emptyLines; }
    VText *totalText() const { return m_totalText; }
    VButton *saveButton() const { return m_saveButton; }
    VButton *approveButton() const { return m_approveButton; }

private:
    QString tr(const QString &english, const QString &arabic) const;
    QWidget *buildPartyField(QWidget *parent);
    QWidget *buildDateField(QWidget *parent);
    QWidget *buildLinesHeader(QWidget *parent);
    QWidget *buildTotal(QWidget *parent);
    QCoro::Task<void> open();
    QCoro::Task<void> preload(QString sourceId);
    QCoro::Task<void> submit(bool approve);
    void showParty();
    void showSource();
    void showLines();
    void refreshButtons();
    // A change of what the form would record: a draft kept from a failed approval no longer
    // matches it.
    void edited();

    AppScope &m_scope;
    ReturnKind m_kind;
    std::optional<QString> m_sourceId;

    std::optional<ReturnSource> m_source;
    std::optional<QString> m_partyId;
    std::optional<QString> m_partyName;
    DateTime m_returnDate;
    QString m_refundMethod = QStringLiteral("cash");
    bool m_busy = false;
    bool m_opened = false;
    std::optional<QString> m_keptDraftId;

    VTextController *m_reason;
    VTextController *m_notes;
    ReturnSourceBanner *m_banner = nullptr;
    VCard *m_partyField = nullptr;
    VText *m_partyText = nullptr;
    VCard *m_dateField = nullptr;
    VText *m_dateText = nullptr;
    VButton *m_loadButton = nullptr;
    VSegmentedControl *m_refund = nullptr;
    VTextField *m_reasonField = nullptr;
    VTextField *m_notesField = nullptr;
    VButton *m_addButton = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QList<ReturnLineCard *> m_lineCards;
    VCard *m_emptyLines = nullptr;
    VText *m_totalText = nullptr;
    VButton *m_saveButton = nullptr;
    VButton *m_approveButton = nullptr;
};
