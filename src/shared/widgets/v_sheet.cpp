#include "shared/widgets/v_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The rounded top of the panel and the handle above its content.
constexpr int topRadius = 20;
constexpr int handleWidth = 40;
constexpr int handleHeight = 4;

class SheetPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        path.addRoundedRect(r.adjusted(0, 0, 0, topRadius), topRadius, topRadius);
        p.fillPath(path, theme.colorScheme.surface);
        QColor handle = theme.colorScheme.onSurfaceVariant;
        handle.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        p.drawRoundedRect(QRectF((width() - handleWidth) / 2.0, 10, handleWidth, handleHeight), 2, 2);
    }
};
} // namespace

VSheet *VSheet::open(QWidget *context, QWidget *content, qreal heightFraction)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *sheet = new VSheet(window, content, heightFraction);
    sheet->show();
    sheet->raise();
    content->setFocus();
    return sheet;
}

VSheet::VSheet(QWidget *window, QWidget *content, qreal heightFraction)
    : QWidget(window), m_panel(new SheetPanel(this)), m_content(content), m_heightFraction(heightFraction)
{
    setObjectName(QStringLiteral("vSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("vSheetPanel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 22, 0, 0);
    layout->addWidget(content);
    m_panel->installEventFilter(this);
    if (window)
        window->installEventFilter(this);
    place();
}

void VSheet::place()
{
    if (QWidget *w = parentWidget())
        setGeometry(w->rect());
    const int maxHeight = int(height() * m_heightFraction);
    const int wanted = std::min(maxHeight, m_panel->sizeHint().height());
    m_panel->setGeometry(0, height() - wanted, width(), wanted);
}

void VSheet::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
    hide();
    deleteLater();
}

void VSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void VSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void VSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool VSheet::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == m_panel && event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}
