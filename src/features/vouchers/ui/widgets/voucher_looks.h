#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_icons.h"
#include "vouchers_table.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QWidget;

// The words and colours a voucher's type, status and reversal mark are shown in, shared by the
// badges of the detail screen and the cards the list paints.
struct VoucherPillLook
{
    QString label;
    QColor fill;
    QColor text;

    bool operator==(const VoucherPillLook &) const = default;
};

// The size and type of one kind of pill.
struct VoucherPillMetrics
{
    int paddingX = 8;
    int paddingY = 3;
    int radius = 10;
    int iconSize = 0; // no icon when 0
    QFont font;
};

namespace VoucherLooks {

// The texts follow the interface language (English only while the English messages are
// active); without active messages, the layout direction decides.
bool english(const QWidget *widget);
QString pick(const QWidget *widget, const QString &englishText, const QString &arabicText);

// A voucher is marked reversed when a reversal was recorded against it.
inline bool isReversed(const Voucher &v)
{
    return v.reversedAt.has_value() || v.reversedByVoucherId.has_value();
}
inline bool isReversalEntry(const Voucher &v)
{
    return v.reverseOfId.has_value();
}

// "RV", "PV", "JV", "CV" by their names; any other code as stored, in grey.
VoucherPillLook type(const QString &code, bool english, Brightness brightness);
QColor typeAccent(const QString &code);
VIconData typeIcon(const QString &code);
// A cancelled voucher with a recorded reversal reads as reversed; any unknown status as stored.
VoucherPillLook status(const QString &status, bool isReversed, bool english, Brightness brightness);
// The mark of a voucher that reverses another.
VoucherPillLook reversalEntry(bool english, Brightness brightness);

VoucherPillMetrics smallMetrics();
VoucherPillMetrics largeMetrics();
VoucherPillMetrics reversalMetrics(bool large);

// A pill of the look, its icon (when the metrics give one a size) before its label.
QSize pillSize(const VoucherPillLook &look, const VoucherPillMetrics &metrics);
void paintPill(QPainter &painter, const QRectF &box, const VoucherPillLook &look, const VoucherPillMetrics &metrics,
               Qt::LayoutDirection direction, const VIconData *icon = nullptr);

} // namespace VoucherLooks
