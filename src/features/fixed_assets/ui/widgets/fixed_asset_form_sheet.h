#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class FixedAssetRepository;
class QComboBox;
class VButton;
class VDateField;
class VTextController;
class VTextField;
class VText;

// The sheet that adds an asset, or edits the one it is given: names, purchase date and price
// (set once, when the asset is entered), method, useful life in years, salvage value, location
// and notes. A figure left as the sheet showed it keeps the stored value, so saving an edit
// untouched changes nothing. The sheet closes once the write has committed; a failed write is
// told over the sheet, which stays open with what was typed.
class FixedAssetFormSheet : public QWidget
{
    Q_OBJECT

public:
    FixedAssetFormSheet(std::shared_ptr<FixedAssetRepository> repository, std::optional<FixedAssetModel> asset,
                        QWidget *parent = nullptr);

    static FixedAssetFormSheet *open(QWidget *context, std::shared_ptr<FixedAssetRepository> repository,
                                     std::optional<FixedAssetModel> asset = {});

    bool isEditing() const { return m_asset.has_value(); }
    VText *title() const { return m_title; }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VDateField *dateField() const { return m_date; }
    VTextField *priceField() const { return m_price; }
    QComboBox *methodBox() const { return m_method; }
    VTextField *lifeField() const { return m_life; }
    VTextField *salvageField() const { return m_salvage; }
    VTextField *locationField() const { return m_location; }
    VTextField *notesField() const { return m_notes; }
    VButton *saveButton() const { return m_save; }

    // Validates and writes; a press while a write runs is ignored.
    QCoro::Task<void> save();

private:
    double price() const;
    double salvage() const;
    qint64 months() const;

    std::shared_ptr<FixedAssetRepository> m_repository;
    std::optional<FixedAssetModel> m_asset;
    // What the figures' fields were filled with.
    QString m_priceShown, m_lifeShown, m_salvageShown;
    VText *m_title;
    VTextField *m_name;
    VTextField *m_nameAr;
    VDateField *m_date;
    VTextField *m_price;
    QComboBox *m_method;
    VTextField *m_life;
    VTextField *m_salvage;
    VTextField *m_location;
    VTextField *m_notes;
    VButton *m_save;
    bool m_saving = false;
};
