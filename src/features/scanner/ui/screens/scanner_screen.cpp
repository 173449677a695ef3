/*
 * Shows a fixed notice that scanning with a camera is not available, under a bar with a back
 * button. The constructor builds the whole screen and nothing changes it later; the scan mode is
 * only kept for its accessor. The icon is painted by hand from the theme's secondary text colour.
 */
#include "features/scanner/ui/screens/scanner_screen.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// A camera struck through, on the line icons' 24 by 24 grid.
class CameraOffIcon : public QWidget
{
public:
    static constexpr int edge = 64;

    explicit CameraOffIcon(QWidget *parent) : QWidget(parent) { setFixedSize(edge, edge); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the widget: 64 / 24 is about 2.67, and the pen grows by the
        // same factor.
        p.scale(width() / 24.0, height() / 24.0);
        const QColor color = AppColors::withOpacity(AppTheme::of(this).mode.text2, 0.3);
        p.setPen(QPen(color, AppStroke::icon, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath body;
        body.moveTo(9, 4);
        body.lineTo(15, 4);
        body.lineTo(16.5, 6.5);
        body.lineTo(20, 6.5);
        body.quadTo(22, 6.5, 22, 8.5);
        body.lineTo(22, 17.5);
        // Lifts the pen from (22, 17.5) to (19.5, 19.5), leaving the lower right corner open where
        // the stroke through the camera passes.
        body.moveTo(19.5, 19.5);
        body.lineTo(4, 19.5);
        body.quadTo(2, 19.5, 2, 17.5);
        body.lineTo(2, 8.5);
        body.quadTo(2, 6.5, 4, 6.5);
        body.lineTo(7.5, 6.5);
        p.drawPath(body);
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. The lens
        // runs from 30 to 250 degrees and stays open at the lower right.
        p.drawArc(QRectF(8, 9, 8, 8), 30 * 16, 220 * 16);
        p.drawLine(QPointF(2.5, 2.5), QPointF(21.5, 21.5));
    }
};
} // namespace

ScannerScreen::ScannerScreen(ScanMode mode, QWidget *parent) : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("scannerScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const VScreenBar bar =
        buildScreenBar(this, ResponsiveContext::localized(this, u"Barcode Scanner"_qs, u"ماسح الباركود"_qs),
                       QStringLiteral("scannerBack"), QStringLiteral("scannerTitle"));
    column->addLayout(bar.row);

    // Without a camera reader the screen only says so, whatever it was opened for.
    column->addStretch(1);
    auto *icon = new CameraOffIcon(this);
    icon->setObjectName(QStringLiteral("scannerUnsupportedIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *message = new VText(u"Camera scanner is not supported on this platform"_qs,
                              AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), this);
    message->setObjectName(QStringLiteral("scannerUnsupportedText"));
    message->setAlignment(Qt::AlignHCenter);
    // A row of its own gives the message side margins of 24 while the column itself has none, so
    // the bar can use the full width.
    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(24, 0, 24, 0);
    messageRow->addWidget(message);
    column->addLayout(messageRow);
    // Together with the stretch above the icon, this centres the icon and message in the space
    // under the bar.
    column->addStretch(1);
}

// Static, so a caller can ask before opening the screen; the constructor does not consult it.
bool ScannerScreen::isSupported()
{
    // No camera reader is built into the desktop application.
    static const bool supported = false;
    return supported;
}
