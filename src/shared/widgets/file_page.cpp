/*
 * Builds the page's widget tree once, in the constructor, and afterwards hands out its parts:
 * callers fill the scrolling body through column() and place a widget at the bar's end with
 * setTitleAction. The bar and the body are separate widgets, one above the scroll area and one
 * inside it, whose widths are limited so that their contents line up. Whether the back button
 * shows is decided when the page is shown, not when it is built. Panel stands apart from that tree
 * and paints its own background behind its child widgets.
 */
#include "shared/widgets/file_page.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

FilePage::FilePage(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_back(VIconButton::back(ResponsiveContext::localized(this, u"Back"_qs, u"رجوع"_qs), this)),
      m_bar(new QHBoxLayout), m_content(new QWidget), m_column(new QVBoxLayout(m_content))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The title bar and the cards share one column of a readable width, centred on a wide window
    // (a widget held to a maximum width sits in the middle of the room its layout gives it).
    const int side = int(ResponsiveContext::contentPadding(this));
    // The bar's side margins lie inside its width, so its limit includes them: with a side of 16
    // it grows to 672 and leaves 640 for its contents, the same as m_content, whose margins belong
    // to the row around it.
    auto *bar = new QWidget(this);
    bar->setMaximumWidth(maxContentWidth + 2 * side);
    bar->setLayout(m_bar);
    m_bar->setContentsMargins(side, 10, side, 6);
    m_bar->setSpacing(4);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->back();
    });
    // Stays hidden until showEvent has asked the router.
    m_back->setVisible(false);
    m_bar->addWidget(m_back);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setMaxLines(1);
    // The stretch gives the title the spare width, which pushes an action added later to the far
    // end.
    m_bar->addWidget(m_title, 1);
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(bar, 1);
    outer->addLayout(barRow);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The frame follows the viewport's width; at its own size hint it could not centre the content
    // or shrink with the window.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(side, 8, side, side);
    m_content->setMaximumWidth(maxContentWidth);
    row->addWidget(m_content, 1);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // Keeps short content at the top. Widgets meant to stand above this stretch must be inserted
    // before it, since addWidget would put them below.
    m_column->addStretch(1);
    scroll->setWidget(frame);
    outer->addWidget(scroll, 1);
}

// The layout reparents the action to the bar's widget, which then owns it.
void FilePage::setTitleAction(QWidget *action)
{
    m_action = action;
    m_bar->addWidget(action);
}

void FilePage::showEvent(QShowEvent *event)
{
    // Asked again on each show, because the router's history can change while the page is hidden.
    // Without a router the button stays hidden.
    QWidget::showEvent(event);
    const Router *router = Router::of(this);
    m_back->setVisible(router && router->canGoBack());
}

void FilePage::showInFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

VText *FilePage::line(const QString &text, const AppTypeMetrics &metrics, QWidget *parent)
{
    return new VText(text, AppTextStyle::fromMetrics(metrics, {}), parent);
}

QColor FilePage::successColor() const
{
    return AppTheme::of(this).isDark() ? AppColors::accentBright : AppColors::accent;
}

QColor FilePage::errorColor() const
{
    return AppTheme::of(this).colorScheme.error;
}

FilePage::Panel::Panel(VIconData icon, const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_icon(new VIcon(icon, 22, color, this)), m_lines(new QVBoxLayout)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    // Aligned to the top so the icon stays beside the first line when more lines are added.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(4);
    row->addLayout(m_lines, 1);
}

// The icon holds a colour of its own, while the box reads m_color only when painting, hence both
// the call and the repaint.
void FilePage::Panel::setColor(const QColor &color)
{
    m_color = color;
    m_icon->setColor(color);
    update();
}

void FilePage::Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half of the stroke falls outside it. The inset keeps a
    // stroke of up to one pixel inside the widget: a width of 100 gives a box from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, AppRadius::card, AppRadius::card);
    painter.fillPath(shape, AppColors::withOpacity(m_color, 0.1));
    painter.setPen(QPen(AppColors::withOpacity(m_color, 0.45), AppStroke::hairline));
    painter.drawPath(shape);
}
