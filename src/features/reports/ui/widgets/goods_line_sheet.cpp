/*
 * Builds the content of a bottom sheet from a list of entries, one button per entry under a
 * painted handle, the title and a divider. A button paints only its own highlight; its icon and
 * texts are child widgets placed by a layout. open() hands the finished widget to VSheet, and a
 * click closes that sheet before the entry's action runs from the event loop.
 */
#include "features/reports/ui/widgets/goods_line_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One entry: its icon, then its title over its subtitle, across the sheet.
class GoodsSheetEntry : public QAbstractButton
{
public:
    GoodsSheetEntry(const GoodsLineSheet::Entry &entry, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(entry.name);
        // An empty std::function converts to false, so an entry without an action is disabled. The
        // cursor and colours below read isEnabled() and must come after this.
        setEnabled(bool(entry.action));
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The button never draws this text; the VText below shows the title.
        setText(entry.title);
        setAccessibleName(entry.title);
        const AppTheme &theme = AppTheme::of(parent);
        const QColor color = isEnabled() ? theme.mode.text : theme.mode.text2;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 10, 20, 10);
        row->setSpacing(16);
        row->addWidget(new VIcon(entry.icon, 22, isEnabled() ? theme.colorScheme.primary : theme.mode.text2, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new VText(entry.title, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, color), this);
        title->setObjectName(entry.name + u"Title"_qs);
        texts->addWidget(title);
        if (!entry.subtitle.isEmpty()) {
            auto *subtitle =
                new VText(entry.subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, theme.mode.text2), this);
            subtitle->setObjectName(entry.name + u"Subtitle"_qs);
            texts->addWidget(subtitle);
        }
        row->addLayout(texts, 1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted at rest, so the sheet's background shows through. The highlight marks
        // hover, press and keyboard focus, and a disabled entry gets none.
        if (!isEnabled() || !(underMouse() || isDown() || hasFocus()))
            return;
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).mode.sunken);
    }
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // paintEvent() reads underMouse(), so entering and leaving each ask for a repaint to keep
        // the highlight in step.
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// The drag handle over the title.
class SheetHandle : public QWidget
{
public:
    explicit SheetHandle(QWidget *parent) : QWidget(parent) { setFixedHeight(20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::of(this).mode.border);
        // A bar of 40 by 4, centred, 8 from the top: at a width of 360 it runs from x 160 to 200.
        // The radius of 2 is half its height, which makes the ends round.
        painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 8, 40, 4), 2, 2);
    }
};

} // namespace

GoodsLineSheet::GoodsLineSheet(const QString &title, std::vector<Entry> entries, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"goodsLineSheet"_qs);
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(4);
    column->addWidget(new SheetHandle(this));
    auto *name = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, theme.mode.text).withWeight(700), this);
    name->setObjectName(u"goodsLineSheetTitle"_qs);
    name->setAlignment(Qt::AlignHCenter);
    name->setContentsMargins(20, 0, 20, 8);
    column->addWidget(name);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(theme.mode.border.name()));
    column->addWidget(divider);
    for (Entry &entry : entries) {
        // The button is built before the action is moved out below, because its constructor looks
        // at entry.action to decide whether it is enabled.
        auto *button = new GoodsSheetEntry(entry, this);
        if (entry.action)
            connect(button, &QAbstractButton::clicked, this, [this, action = std::move(entry.action)] {
                // Closed first, so what the entry opens is not under the sheet.
                VSheet::closeHolding(this);
                // The timer takes its own copy of the action and has no context object, so the
                // action still runs if the sheet is gone by then.
                QTimer::singleShot(0, action);
            });
        column->addWidget(button);
    }
}

GoodsLineSheet *GoodsLineSheet::open(QWidget *context, const QString &title, std::vector<Entry> entries)
{
    // The context is passed as parent because the constructor reads the theme from it.
    auto *sheet = new GoodsLineSheet(title, std::move(entries), context);
    VSheet::open(context, sheet);
    return sheet;
}

QAbstractButton *GoodsLineSheet::entry(const QString &name) const
{
    // The search goes by object name, which the button takes from Entry::name, and gives null when
    // there is no match. Names should differ within a sheet, as only one match is returned.
    return findChild<QAbstractButton *>(name);
}
