#pragma once

#include "shared/filters/saved_filters_repository.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class SavedFiltersList;

// The saved filters as the screens use them: new presets belong to the signed-in user, and each
// screen's list shows that user's presets (none lists the presets saved without a user). The
// other operations act on a preset by id, whoever saved it.
class SavedFiltersController : public QObject
{
    Q_OBJECT

public:
    explicit SavedFiltersController(SavedFiltersRepository &repository, QObject *parent = nullptr);
    ~SavedFiltersController() override;

    SavedFiltersRepository &repository() { return m_repository; }

    // The server id of the signed-in user's profile, or none. Whoever holds the profile sets it
    // whenever the profile changes; every list made here follows it.
    std::optional<qint64> userServerId() const { return m_userServerId; }
    void setUserServerId(std::optional<qint64> userServerId);

    // The live list of a screen's presets, made on first use and kept as long as the controller.
    SavedFiltersList *list(const QString &screenKey);

    QCoro::Task<QString> create(QString screenKey, QString name, QString filterJson,
                                std::optional<SavedFilterIcon> icon = std::nullopt,
                                std::optional<QColor> color = std::nullopt);
    QCoro::Task<void> rename(QString id, QString name);
    // Sets both icon and colour as chosen in the edit sheet: none removes the stored one.
    QCoro::Task<void> updateAppearance(QString id, std::optional<SavedFilterIcon> icon, std::optional<QColor> color);
    QCoro::Task<void> togglePin(QString id, bool pinned);
    QCoro::Task<void> remove(QString id);
    QCoro::Task<void> touchLastUsed(QString id);

signals:
    void userServerIdChanged();

private:
    SavedFiltersRepository &m_repository;
    std::optional<qint64> m_userServerId;
    QHash<QString, SavedFiltersList *> m_lists;
};
