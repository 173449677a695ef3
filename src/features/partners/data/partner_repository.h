#pragma once

#include "features/partners/data/partner_model.h"

#include <QObject>

#include <functional>
#include <vector>

class AppScope;

// What the user enters for a partner; on an edit, a text or date left out keeps the stored one.
struct PartnerDraft
{
    QString name;
    std::optional<QString> nameAr;
    double contributionAmount = 0;
    double contributionPercentage = 0;
    std::optional<DateTime> joinDate;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> notes;
};

// The partners, kept in memory for the process in the order they were added (a scope service):
// nothing is read from or written to the database, and nothing is sent.
class PartnerRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;

    explicit PartnerRepository(AppScope &scope);
    explicit PartnerRepository(std::function<DateTime()> clock = &DateTime::now);

    const std::vector<PartnerModel> &partners() const { return m_partners; }

    // A new active partner; a draft without a join date joins now. Returns the id.
    QString add(const PartnerDraft &draft);
    // An id no partner has changes nothing.
    void update(const QString &id, const PartnerDraft &draft);
    void remove(const QString &id);
    void toggleStatus(const QString &id);

    // The partners, in order, whose name, Arabic name, phone or e-mail holds the text (the name
    // and e-mail regardless of case; the text is not trimmed). Notes are not searched.
    static std::vector<PartnerModel> filtered(const std::vector<PartnerModel> &partners, const QString &search);

signals:
    void changed();

private:
    void replace(std::vector<PartnerModel> partners);

    std::function<DateTime()> m_now;
    std::vector<PartnerModel> m_partners;
};
