/*
 * Keeps a horizontally scrolling strip of pills in step with a filter by building it anew each
 * time. rebuild() asks the subclass for its chips through currentChips(), wires their clicks to
 * the chip's own callback or to clearAll(), and folds the strip to zero height when there are
 * none. Object names with the "activeChip_" prefix are how chips() and setChipText() find a pill
 * again. The counter m_build ties a name read from the database to the build that asked for it, so
 * a late answer is dropped.
 */
#include "shared/filters/ui/filter_active_chips.h"

#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_icon.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

#include <exception>

namespace {
constexpr int activeChipHeight = 30;
constexpr int activeChipGlyph = 14;
constexpr int removeButtonSize = 18;
constexpr int activeChipGap = 6;
// Holds the uncut label on the chip, since the QLabel inside may hold only the shortened text;
// setText() writes it and chipText() reads it back.
const char *const fullTextProperty = "chipText";

QColor activeChipAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The small round remove button at the end of a chip.
class RemoveChipButton : public QAbstractButton
{
public:
    RemoveChipButton(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(removeButtonSize, removeButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Repaints the button when the pointer enters or leaves, which paintEvent() needs because
        // it picks its opacity from underMouse().
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(activeChipAlpha(m_color, underMouse() ? 0.28 : 0.18));
        p.drawEllipse(rect());
        // Leaves a 10 by 10 pixel box for the cross inside the 18 pixel circle.
        const qreal inset = 4;
        VIcons::paint(p, VIcons::close, QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), m_color, 1.6);
    }

private:
    QColor m_color;
};

// An icon, a label on one line cut short past the row's width for labels, and the remove
// button when the chip removes something; the whole pill taps when it does not. The whole
// label is its accessible name and its tool tip.
class ActiveChip : public QAbstractButton
{
public:
    ActiveChip(VIconData icon, const QString &text, const QColor &color, bool removable, int labelMaxWidth,
               QWidget *parent)
        : QAbstractButton(parent), m_color(color), m_labelMaxWidth(labelMaxWidth)
    {
        setFixedHeight(activeChipHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, removable ? 6 : 12, 0);
        row->setSpacing(6);
        auto *mark = new QLabel(this);
        // The colour and pixel ratio are baked into the pixmap here, so an existing chip cannot
        // follow a palette change; changeEvent() of the row builds new chips instead.
        mark->setPixmap(VIcon::toPixmap(icon, activeChipGlyph, color, devicePixelRatioF()));
        row->addWidget(mark);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("activeChipLabel"));
        // Labels can carry names read from the database, so markup in them must show as typed and
        // not be interpreted as rich text.
        m_label->setTextFormat(Qt::PlainText);
        QFont font = m_label->font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        m_label->setFont(font);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, color);
        m_label->setPalette(palette);
        m_label->setMaximumWidth(labelMaxWidth);
        row->addWidget(m_label);
        if (removable) {
            m_remove = new RemoveChipButton(color, this);
            row->addWidget(m_remove);
        } else {
            setCursor(Qt::PointingHandCursor);
            // Without a remove button the pill itself is the click target, so the icon and the
            // label let the mouse through to it.
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Comes last because setText() writes to m_label and measures with the font set above.
        setText(text);
    }

    void setText(const QString &text)
    {
        setProperty(fullTextProperty, text);
        setAccessibleName(text);
        setToolTip(text);
        // Cuts to the same width that limits the label, measured in the label's own font; a change
        // to either must keep the two together or the dots at the end get clipped.
        m_label->setText(QFontMetrics(m_label->font()).elidedText(text, Qt::ElideRight, m_labelMaxWidth));
    }
    // Null for a chip built as not removable, such as "Clear all".
    QAbstractButton *removeButton() const { return m_remove; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the 1 pixel outline wholly inside the widget; at 30
        // pixels high the box is 29 and the end radius 14.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(pill, activeChipAlpha(m_color, 0.10));
        p.setPen(QPen(activeChipAlpha(m_color, 0.35), 1));
        p.drawPath(pill);
    }

private:
    QColor m_color;
    int m_labelMaxWidth;
    QLabel *m_label;
    QAbstractButton *m_remove = nullptr;
};
} // namespace

// Starts hidden and without height, and leaves the first rebuild() to the subclass: currentChips()
// is pure virtual here and its override cannot be reached while this constructor runs.
FilterActiveChips::FilterActiveChips(Options options, QWidget *parent)
    : QWidget(parent), m_options(options), m_scroll(new QScrollArea(this))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row scrolls by wheel or drag; a bar would take the row's height and clip the chips.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(m_options.sideMargin, 4, m_options.sideMargin, 4);
    m_row->setSpacing(activeChipGap);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    m_scroll->hide();
    setFixedHeight(0);
}

QList<QWidget *> FilterActiveChips::chips() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < m_row->count(); ++i) {
        // The stretch that ends the row is an item without a widget, hence the null check.
        QWidget *w = m_row->itemAt(i)->widget();
        if (w && w->objectName().startsWith(QStringLiteral("activeChip_")))
            shown.append(w);
    }
    return shown;
}

QString FilterActiveChips::chipText(const QWidget *chip)
{
    return chip ? chip->property(fullTextProperty).toString() : QString();
}

// Replaces the label in place, without a new build; a key with no chip changes nothing. The cast
// relies on rebuild() giving the "activeChip_" prefix to ActiveChip objects only.
void FilterActiveChips::setChipText(const QString &key, const QString &text)
{
    for (QWidget *chip : chips()) {
        if (chip->objectName() == QStringLiteral("activeChip_") + key)
            static_cast<ActiveChip *>(chip)->setText(text);
    }
}

void FilterActiveChips::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

// The strings come by value because chipKey and prefix are used after the suspension, when the
// caller's own copies may be gone.
QCoro::Task<void> FilterActiveChips::lookUpName(AppDatabase &db, QString table, QString id, QString chipKey,
                                                QString prefix)
{
    // The row can be destroyed while the read is pending; the guarded pointer then turns null,
    // whereas this would dangle.
    QPointer<FilterActiveChips> self(this);
    const int build = m_build;
    // A table name cannot be a bound parameter, so it goes into the text, while the id is bound.
    const QString sql = QStringLiteral("SELECT name FROM %1 WHERE id = ? LIMIT 1").arg(table);
    SqlRows rows;
    try {
        auto reading = db.rawSelect(sql, {id});
        rows = co_await reading;
    } catch (const std::exception &e) {
        qWarning().noquote() << "FilterActiveChips: name look-up failed:" << e.what();
        co_return;
    }
    // Tests the pointer before reading through it. If the look-up began at build 3 and the row was
    // rebuilt since, m_build is 4 and the name is dropped.
    if (!self || self->m_build != build || rows.empty())
        co_return;
    self->setChipText(chipKey, prefix + rows.front().text(u"name"));
}

void FilterActiveChips::rebuild()
{
    // Raised before currentChips() is asked, so that a look-up started from there records the new
    // number and not the one just outdated.
    ++m_build;
    // A remove callback can lead back here while the clicked button is still emitting its signal,
    // so the old chips must not be destroyed on the spot.
    clearLayoutLater(m_row);
    const std::vector<Chip> shown = currentChips();
    if (shown.empty()) {
        m_scroll->hide();
        setFixedHeight(0);
        return;
    }
    m_scroll->show();
    // The chip's 30 pixels plus the layout's margins of 4 above and 4 below give 38.
    setFixedHeight(activeChipHeight + 8);

    const AppTheme &theme = AppTheme::of(this);
    QWidget *content = m_row->parentWidget();
    const QString removeWord = ResponsiveContext::localized(this, u"Remove"_qs, u"إزالة"_qs);
    for (const Chip &part : shown) {
        auto *chip =
            new ActiveChip(part.icon, part.text, theme.colorScheme.primary, true, m_options.labelMaxWidth, content);
        chip->setObjectName(QStringLiteral("activeChip_") + part.key);
        chip->removeButton()->setObjectName(QStringLiteral("activeChipRemove_") + part.key);
        chip->removeButton()->setAccessibleName(removeWord + u' ' + part.text);
        // Copies the callback into the connection because the list of chips is local and ends with
        // this call; an empty callback makes the click do nothing.
        connect(chip->removeButton(), &QAbstractButton::clicked, this, [remove = part.remove] {
            if (remove)
                remove();
        });
        m_row->addWidget(chip);
    }
    auto *clear = new ActiveChip(VIcons::trash, ResponsiveContext::localized(this, u"Clear all"_qs, u"مسح الكل"_qs),
                                 theme.colorScheme.error, false, m_options.labelMaxWidth, content);
    // Takes the key "clearAll" for itself, so a filter part needs a different key to be found by
    // setChipText() alone.
    clear->setObjectName(QStringLiteral("activeChip_clearAll"));
    connect(clear, &QAbstractButton::clicked, this, [this] { clearAll(); });
    m_row->addWidget(clear);
    // Takes up the spare width, keeping the chips packed at the start edge when they do not fill
    // the row.
    m_row->addStretch(1);
}
