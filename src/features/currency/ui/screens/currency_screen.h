#pragma once

#include "features/currency/data/currency_repository.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppScope;
class CurrencyChoices;
class CurrencyConverterTab;
class CurrencyHistoryTab;
class QStackedWidget;
class QTabBar;
class SearchableListPage;
class VConfirmDialog;
class VIconButton;

// "Currency": the active currencies (searched, added, edited, a new rate, deleted), a converter
// and the rate history of one currency, in three tabs under one add button.
class CurrencyScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listTabIndex = 0;
    static constexpr int converterTabIndex = 1;
    static constexpr int historyTabIndex = 2;

    explicit CurrencyScreen(AppScope &scope, QWidget *parent = nullptr);
    ~CurrencyScreen() override;

    void showSheet(std::optional<CurrencyItem> currency = std::nullopt);
    // The rate dialog of a card; a rate left as it was filled, or typed the same, records nothing.
    VConfirmDialog *showRateDialog(const CurrencyItem &currency);
    VConfirmDialog *confirmDelete(const CurrencyItem &currency);

    QTabBar *tabBar() const { return m_tabs; }
    SearchableListPage *listTab() const { return m_list; }
    CurrencyConverterTab *converterTab() const { return m_converter; }
    CurrencyHistoryTab *historyTab() const { return m_history; }
    VIconButton *addButton() const { return m_add; }

private:
    void render();
    QWidget *buildCard(int index, QWidget *parent);

    AppScope &m_scope;
    std::shared_ptr<CurrencyRepository> m_currencies;
    std::shared_ptr<CurrencyChoices> m_choices;
    std::vector<CurrencyItem> m_shown;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    SearchableListPage *m_list;
    CurrencyConverterTab *m_converter;
    CurrencyHistoryTab *m_history;
    VIconButton *m_add;
};
