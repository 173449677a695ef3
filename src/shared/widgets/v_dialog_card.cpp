#include "shared/widgets/v_dialog_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
// Below this the body is more scrolled than read.
constexpr int dialogBodyLeast = 64;

// Asks for the body's whole height at the width it gets, and gives way down to a few lines.
class DialogBodyArea : public QScrollArea
{
public:
    DialogBodyArea(QWidget *body, QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("dialogBody"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        // The card shows through.
        setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        setWidget(body);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int asked = widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : -1;
        return asked >= 0 ? asked : widget()->sizeHint().height();
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return {widget()->minimumSizeHint().width(), std::min(dialogBodyLeast, sizeHint().height())};
    }
};
} // namespace

QScrollArea *VDialogCard::scrolling(QWidget *body)
{
    return new DialogBodyArea(body, this);
}

void VDialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), AppRadius::dialog, AppRadius::dialog);
    painter.fillPath(path, AppColors::pick(AppTheme::brightnessOf(this), AppColors::white, AppColors::darkCard));
}
