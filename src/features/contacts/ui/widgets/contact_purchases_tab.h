#pragma once

#include "features/contacts/data/contact_documents_repository.h"
#include "features/contacts/ui/widgets/contact_documents_tab.h"

#include <QColor>
#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

// The supplier's purchases in one time line: purchase orders, purchase invoices and the purchase
// vouchers no invoice stands for ("from JE"), newest first, following every write to them and
// narrowed to the documents holding the chosen product. A tap opens the document.
class ContactPurchasesTab : public ContactDocumentsTab
{
    Q_OBJECT

public:
    ContactPurchasesTab(AppScope &scope, QString contactId, QWidget *parent = nullptr);
    ~ContactPurchasesTab() override;

    // The pill's colour of a purchase status.
    static QColor statusColor(const QString &status);
    // The entries the sets keep: an invoice-like one by invIds, a purchase order by poIds; every
    // entry when there are no sets.
    static std::vector<ContactPurchaseEntry> narrowed(const std::vector<ContactPurchaseEntry> &entries,
                                                      const std::optional<ContactPurchaseIds> &ids);

protected:
    void productsChanged() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> readIds();
    void present() override;

    std::unique_ptr<QueryWatch> m_watch;
    std::optional<std::vector<ContactPurchaseEntry>> m_entries;
    std::optional<ContactPurchaseIds> m_ids;
};
