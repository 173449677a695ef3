#pragma once

#include "unit_conversions_table.h"
#include "units_table.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppScope;
class ConversionsTab;
class QStackedWidget;
class QTabBar;
class UnitConversionListProvider;
class UnitListProvider;
class UnitsTab;
class VIconButton;
class VText;

// "Units": the units (searched, added, edited, deleted) and the conversions between them (added,
// deleted) in two tabs, with a floating add button for the tab shown. The lists follow the
// tables, so every change shows at once.
class UnitListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int unitsTabIndex = 0;
    static constexpr int conversionsTabIndex = 1;

    explicit UnitListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~UnitListScreen() override;

    void showUnitSheet(std::optional<Unit> unit = std::nullopt);
    // Offers every active unit, whatever the units tab searched.
    void showConversionSheet();

    QTabBar *tabBar() const { return m_tabs; }
    UnitsTab *unitsTab() const { return m_unitsTab; }
    ConversionsTab *conversionsTab() const { return m_conversionsTab; }
    VIconButton *addButton() const { return m_add; }
    // Every unit, unfiltered: what the conversion sheet offers.
    UnitListProvider *allUnits() const { return m_allUnits; }

protected:
private:
    void confirmRemoveUnit(const QString &id);
    void confirmRemoveConversion(qint64 id);
    // Asks before a deletion; on confirmation removes, then tells `done`, or the error.
    QCoro::Task<void> confirmDeletion(QString question, std::function<QCoro::Task<void>()> removal, QString done);

    AppScope &m_scope;
    UnitListProvider *m_units;
    UnitListProvider *m_allUnits;
    UnitConversionListProvider *m_conversions;
    VText *m_title;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    UnitsTab *m_unitsTab;
    ConversionsTab *m_conversionsTab;
    VIconButton *m_add;
};
