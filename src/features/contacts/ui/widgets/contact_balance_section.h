#pragma once

#include "features/contacts/data/contact_statement_types.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <optional>

class ContactBalanceFreshnessLine;
class QProgressBar;
class QStackedLayout;
class VIcon;
class VText;

// What a contact owes or is owed: the figure, which way it runs and how fresh it is, on a box in
// the direction's colour. A spinner while the balance loads; nothing when it failed.
class ContactBalanceSection : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { loading, ready, failed };

    struct Status
    {
        VIconData icon;
        QString english;
        QString arabic;
        QColor color;
    };

    explicit ContactBalanceSection(QWidget *parent = nullptr, ContactBalanceFreshnessLine *freshness = nullptr);

    // The summary's balance, or the contact's stored one when the summary's is exactly 0.
    static double shownBalance(double summaryBalance, double storedBalance);
    // A contact that is both customer and supplier reads as a supplier.
    static Status statusOf(double balance, bool supplier);
    // The absolute value with two decimals and no grouping.
    static QString figure(double balance);

    // The contact's own figures: its stored balance and whether it supplies.
    void setContact(double storedBalance, bool supplier);
    void setSummary(Phase phase, std::optional<ContactBalanceSummary> summary);
    void setFreshness(bool online, std::optional<QDateTime> lastUpdated);

    Phase phase() const { return m_phase; }
    // The figure and text shown; empty unless the phase is ready.
    QString figureText() const;
    QString statusText() const;
    ContactBalanceFreshnessLine *freshnessLine() const { return m_freshness; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    double m_stored = 0;
    bool m_supplier = false;
    Phase m_phase = Phase::loading;
    std::optional<ContactBalanceSummary> m_summary;
    QColor m_color;
    QStackedLayout *m_pages;
    QWidget *m_spinnerPage;
    QWidget *m_emptyPage;
    QWidget *m_summaryPage;
    VIcon *m_icon;
    VText *m_figure;
    VText *m_status;
    ContactBalanceFreshnessLine *m_freshness;
};
