#pragma once

#include "features/partners/data/partner_model.h"
#include "shared/widgets/catalogue_list_screen.h"

#include <QCoroTask>

#include <vector>

class PartnerRepository;
class PartnerSummaryCard;

// "Partners": the partners' capital and shares over the partners matching the kept search, each
// edited from its card or its menu, deactivated or activated, and deleted after a question.
class PartnersScreen : public CatalogueListScreen
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "partners";

    explicit PartnersScreen(AppScope &scope, QWidget *parent = nullptr);

    const std::vector<PartnerModel> &partners() const { return m_partners; }
    PartnerSummaryCard *summaryCard() const { return m_summary; }
    void showAddEditSheet(std::optional<PartnerModel> partner = std::nullopt);
    QCoro::Task<void> confirmDelete(PartnerModel partner);

protected:
    std::unique_ptr<QueryWatch> watch(const QString &search) override;
    QWidget *buildRow(int index, QWidget *parent) override;

private:
    std::shared_ptr<PartnerRepository> m_repository;
    PartnerSummaryCard *m_summary;
    std::vector<PartnerModel> m_partners;
};
