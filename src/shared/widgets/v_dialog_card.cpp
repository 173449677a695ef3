#include "shared/widgets/v_dialog_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QEvent>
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
        setWidget(body);
        // Set after the widget is taken: taking it fills its background.
        body->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        body->installEventFilter(this);
    }

    // The body asks for another height (a note grew a line): the card is told, once per change.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            const int height = heightForWidth(viewport()->width());
            if (height != m_askedHeight) {
                m_askedHeight = height;
                updateGeometry();
            }
        }
        return QScrollArea::eventFilter(watched, event);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured as if the scroll bar took its share: a body that fits then shows none, and
        // one shown beside a bar a moment ago is not held a line short by it.
        const int inner = std::max(0, width - verticalScrollBar()->sizeHint().width());
        const int asked = widget()->hasHeightForWidth() ? widget()->heightForWidth(inner) : -1;
        return asked >= 0 ? asked : widget()->sizeHint().height();
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return {widget()->minimumSizeHint().width(), std::min(dialogBodyLeast, sizeHint().height())};
    }

private:
    int m_askedHeight = -1;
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
