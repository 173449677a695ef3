#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QColor>
#include <QString>

class QWidget;

// The words and tones the asset screens show for a status and a method, in the widget's
// language.
namespace AssetTexts {
QString status(const QWidget *context, AssetStatus status);
QString method(const QWidget *context, DepreciationMethod method);
// Green in use, orange written off, the error colour once disposed.
QColor tone(const QWidget *context, AssetStatus status);
// The Arabic name in Arabic when there is one, else the name.
QString displayName(const QWidget *context, const FixedAssetModel &asset);
// An amount as the asset screens show it: grouped, with no decimals and no symbol.
QString amount(double value);
} // namespace AssetTexts
