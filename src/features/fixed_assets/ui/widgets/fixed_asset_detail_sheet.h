#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class FixedAssetRepository;
class VButton;

// One asset's figures, each on a line, with what can be done to it: an asset in use is edited or
// disposed, a disposed one deleted, and a fully depreciated one only looked at. Disposing and
// deleting ask first.
class FixedAssetDetailSheet : public QWidget
{
    Q_OBJECT

public:
    FixedAssetDetailSheet(std::shared_ptr<FixedAssetRepository> repository, FixedAssetModel asset, DateTime now,
                          std::function<void(const FixedAssetModel &)> onEdit, QWidget *parent = nullptr);

    static FixedAssetDetailSheet *open(QWidget *context, std::shared_ptr<FixedAssetRepository> repository, FixedAssetModel asset,
                                       std::function<void(const FixedAssetModel &)> onEdit);

    const FixedAssetModel &asset() const { return m_asset; }
    // The value shown on the line named (its object name), or nothing.
    QString valueOf(const QString &line) const;
    VButton *editButton() const { return m_edit; }
    VButton *disposeButton() const { return m_dispose; }
    VButton *deleteButton() const { return m_delete; }

    QCoro::Task<void> confirmDispose();
    QCoro::Task<void> confirmDelete();

private:
    void addLine(QLayout *layout, const QString &name, const QString &label, const QString &value);
    void showFailure(const std::exception &e);
    // Asks the destructive question; on a yes, writes and closes the sheet, or tells the failure.
    QCoro::Task<void> confirmThen(QString message, QString title, std::function<QCoro::Task<void>()> write);

    std::shared_ptr<FixedAssetRepository> m_repository;
    FixedAssetModel m_asset;
    std::function<void(const FixedAssetModel &)> m_onEdit;
    VButton *m_edit = nullptr;
    VButton *m_dispose = nullptr;
    VButton *m_delete = nullptr;
};
