/*
 * Shows saved presets as a scrolling row of chips, with a save chip before them and a manage chip
 * after them when these apply. The row is not patched: a change of the list, or of the current
 * filter through setCurrent, makes rebuild replace the chips. Clicks change nothing here but go to
 * the callbacks in m_actions, and the owner reports the resulting filter back through setCurrent.
 */
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/filters/ui/layout_clearing.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_list.h"
#include "shared/filters/ui/saved_filter_glyphs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace {
constexpr int chipHeight = 30;
constexpr int maxNameWidth = 160;

// A pill of the strip: an optional pin mark, an icon and a one-line label.
class StripChip : public QAbstractButton
{
public:
    struct Look
    {
        QColor fill, border, foreground, pin;
    };

    StripChip(const QString &label, VIconData icon, bool pinned, Look look, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_pinned(pinned), m_look(look)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const int label = std::min(maxNameWidth, fontMetrics().horizontalAdvance(text()));
        // These widths must keep pace with the steps in paintEvent. An unpinned chip with a 100 px
        // label asks for 146; painting uses 32 before the label and 12 after it, leaving 102. A
        // 300 px name counts as 160 and is elided.
        return {12 + (m_pinned ? 16 : 0) + 16 + 6 + label + 12, chipHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // An invalid border colour means no outline.
        p.setPen(m_look.border.isValid() ? QPen(m_look.border, 1) : Qt::NoPen);
        p.setBrush(m_look.fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qreal x = 12;
        // Hands out the next icon box and moves x past it with a gap of 4. Right to left, the box
        // is mirrored: in a 146 px chip the first 14 px box starts at 120 instead of 12.
        auto box = [&](qreal w) {
            const QRectF b(rtl ? width() - x - w : x, (height() - 14) / 2.0, w, 14);
            x += w + 4;
            return b;
        };
        if (m_pinned)
            VIcons::paint(p, VIcons::grip, box(12), m_look.pin);
        VIcons::paint(p, m_icon, box(14), m_look.foreground);
        x += 2;
        const qreal w = width() - x - 12;
        // Right to left, the label starts at the far padding and ends where the icons begin, with
        // the same width w.
        const QRectF label(rtl ? 12 : x, 0, w, height());
        p.setPen(m_look.foreground);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading,
                   fontMetrics().elidedText(text(), Qt::ElideRight, int(w)));
    }

private:
    VIconData m_icon;
    bool m_pinned;
    Look m_look;
};

QColor withAlpha(QColor c, qreal alpha)
{
    // Works on a copy, so the theme's colour stays as it is.
    c.setAlphaF(alpha);
    return c;
}
} // namespace

SavedFiltersStrip::SavedFiltersStrip(SavedFiltersList &list, Actions actions, QWidget *parent)
    : QWidget(parent), m_list(list), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("savedFiltersStrip"));
    auto *outer = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the scroll area off the row of pixels where paintEvent draws
    // the divider.
    outer->setContentsMargins(0, 0, 0, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chip row scrolls by wheel or drag; a bar would eat the row's height and clip the chips.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(12, 8, 12, 8);
    m_row->setSpacing(8);
    scroll->setWidget(content);
    // 30 for the chip plus the row's margins of 8 above and below.
    scroll->setFixedHeight(chipHeight + 16);
    outer->addWidget(scroll);
    connect(&m_list, &SavedFiltersList::changed, this, &SavedFiltersStrip::rebuild);
    rebuild();
}

void SavedFiltersStrip::setCurrent(const QString &currentJson, bool canSave)
{
    // Unchanged values return early, so an owner may call this often without the chips being
    // replaced each time.
    if (currentJson == m_currentJson && canSave == m_canSave)
        return;
    m_currentJson = currentJson;
    m_canSave = canSave;
    rebuild();
}

QList<QAbstractButton *> SavedFiltersStrip::presetChips() const
{
    QList<QAbstractButton *> chips;
    for (int i = 0; i < m_row->count(); ++i) {
        // The closing stretch has no widget and casts to null. The name prefix then leaves out the
        // save and manage chips, so the result holds the presets in the order shown.
        auto *chip = qobject_cast<QAbstractButton *>(m_row->itemAt(i)->widget());
        if (chip && chip->objectName().startsWith(QStringLiteral("presetChip_")))
            chips.append(chip);
    }
    return chips;
}

void SavedFiltersStrip::rebuild()
{
    // A click can lead back here through its callback while that chip is still delivering its
    // signal, so the old chips have to outlive this call.
    clearLayoutLater(m_row);
    // A failed or unfinished list counts as empty here; the manage sheet shows the error.
    const std::vector<SavedFilter> &filters = m_list.state().filters;
    // Hiding, not collapsing, so the strip takes no space; never shown here as a window of its own.
    if (!m_canSave && filters.empty())
        hide();
    else if (isHidden() && parentWidget())
        show();
    const AppTheme &theme = AppTheme::of(this);
    QWidget *content = m_row->parentWidget();
    if (m_canSave) {
        const QColor primary = theme.colorScheme.primary;
        auto *save = new StripChip(
            ResponsiveContext::localized(this, QStringLiteral("Save this filter"), QStringLiteral("احفظ هذا الفلتر")),
            VIcons::plus, false, {withAlpha(primary, 0.12), withAlpha(primary, 0.35), primary, primary}, content);
        save->setObjectName(QStringLiteral("saveFilterChip"));
        connect(save, &QAbstractButton::clicked, this, [this] {
            // An action left empty makes the click do nothing; the other chips check theirs in the
            // same way.
            if (m_actions.onSave)
                m_actions.onSave();
        });
        m_row->addWidget(save);
    }
    for (const SavedFilter &filter : filters) {
        const QColor color = SavedFilterGlyphs::displayColor(filter.color(), this);
        // An exact text comparison: the same filter written with its keys in another order does
        // not count as active, and two presets with equal text are both marked.
        const bool active = filter.filterJson() == m_currentJson;
        // The active chip is filled with its colour, has no outline and draws in white. The others
        // keep a neutral fill and use the colour for outline, icon and text.
        const StripChip::Look look = active ? StripChip::Look{color, QColor(), Qt::white, Qt::white}
                                            : StripChip::Look{theme.colorScheme.surfaceContainer,
                                                              withAlpha(color, 0.35), color, withAlpha(color, 0.85)};
        auto *chip =
            new StripChip(filter.name(), SavedFilterGlyphs::iconFor(filter.icon()), filter.isPinned(), look, content);
        chip->setObjectName(QStringLiteral("presetChip_") + filter.id());
        chip->setProperty("active", active);
        // The preset is captured by value, since the list may replace its entries before the
        // click. The callback gets the preset as it was at this rebuild.
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            if (m_actions.onApply)
                m_actions.onApply(filter);
        });
        m_row->addWidget(chip);
    }
    // With no presets there is nothing to manage, so the save chip can stand alone.
    if (!filters.empty()) {
        auto *manage =
            new StripChip(ResponsiveContext::localized(this, QStringLiteral("Manage"), QStringLiteral("إدارة")),
                          VIcons::settings, false,
                          {theme.colorScheme.surface, theme.colorScheme.outlineVariant, theme.colorScheme.onSurface,
                           theme.colorScheme.onSurface},
                          content);
        manage->setObjectName(QStringLiteral("manageFiltersChip"));
        connect(manage, &QAbstractButton::clicked, this, [this] {
            if (m_actions.onManage)
                m_actions.onManage();
        });
        m_row->addWidget(manage);
    }
    // Added on each rebuild because the row was cleared; it keeps the chips at the leading edge.
    m_row->addStretch(1);
}

void SavedFiltersStrip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), theme.colorScheme.surface);
    p.setPen(theme.colorScheme.outlineVariant);
    // Drawn after the fill, which would otherwise cover it.
    p.drawLine(0, height() - 1, width(), height() - 1);
}
