#pragma once

#include "features/tax/data/tax_repository.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppScope;
class SearchableListPage;
class TaxListChoices;
class VIconButton;
class VText;

// "Tax": the default configuration in a banner over the searched list of tax configurations
// (inactive ones on demand), each switched on or off, made the default or edited; an add button.
class TaxScreen : public QWidget
{
    Q_OBJECT

public:
    explicit TaxScreen(AppScope &scope, QWidget *parent = nullptr);
    ~TaxScreen() override;

    void showSheet(std::optional<TaxConfig> tax = std::nullopt);

    QWidget *defaultBanner() const { return m_banner; }
    VText *bannerText() const { return m_bannerText; }
    VText *bannerType() const { return m_bannerType; }
    VIconButton *inactiveButton() const { return m_inactive; }
    SearchableListPage *listPage() const { return m_list; }
    VIconButton *addButton() const { return m_add; }

private:
    void render();
    QWidget *buildCard(int index, QWidget *parent);

    AppScope &m_scope;
    std::shared_ptr<TaxRepository> m_taxes;
    std::vector<TaxConfig> m_shown;
    QWidget *m_banner;
    VText *m_bannerText;
    VText *m_bannerType;
    VIconButton *m_inactive;
    SearchableListPage *m_list;
    VIconButton *m_add;
};
