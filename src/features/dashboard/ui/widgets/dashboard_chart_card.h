#pragma once

#include "features/dashboard/providers/dashboard_result.h"
#include "shared/widgets/v_card.h"

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class BaseSymbolWatch;
class DashboardProviders;
class DateTime;
class VText;

// What the dashboard's chart cards share: the kept service of the sign-in they were made in, a
// title, the base currency's symbol read at each paint, and holds on the results they draw,
// taken while the card is shown (a chart not on show computes nothing) and given up when hidden.
class DashboardChartCard : public VCard
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    DashboardChartCard(AppScope &scope, Clock clock, QWidget *parent = nullptr);
    ~DashboardChartCard() override;

    DashboardProviders &providers() const { return *m_providers; }
    VText *titleText() const { return m_title; }

protected:
    // The results the card draws now; asked again after each change of selection.
    virtual std::vector<DashboardResultBase *> shownResults() const = 0;
    // Draws the card from the results and selections as they stand.
    virtual void refresh() = 0;

    // Holds the results shownResults() names (letting go of the others) and draws.
    void rewatch();
    QString symbol() const;
    QString localized(const QString &english, const QString &arabic) const;
    // The card speaks English (it is laid out left to right).
    bool english() const;
    QDate today() const;
    void setTitle(const QString &english, const QString &arabic);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::shared_ptr<DashboardProviders> m_providers;
    Clock m_clock;
    BaseSymbolWatch *m_symbol;
    VText *m_title;
    QString m_titleEnglish;
    QString m_titleArabic;
    std::vector<DashboardResultBase::Watch> m_watches;
    std::vector<QMetaObject::Connection> m_followed;
};
