/*
 * Lists records as rows to tap, with a line at the end for those that did not fit. Each setter
 * stores its value and runs rebuild, which clears the layout, lets arrange choose and order the
 * rows, and makes new row widgets. A tap only reports the id through m_onToggle; the row's mark
 * changes once setSelectedIds brings the new selection.
 */
#include "shared/filters/ui/filter_multi_pick_list.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// One record of the list: its initial, its label and whether it is picked.
class PickRow : public QAbstractButton
{
public:
    // The picked state is fixed for the row's lifetime. Painting reads m_selected, so setting the
    // "selected" property later would not change how the row looks.
    PickRow(const FilterPickItem &item, bool selected, QWidget *parent) : QAbstractButton(parent), m_selected(selected)
    {
        setObjectName(QStringLiteral("pickRow_") + item.id);
        setText(item.label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setAccessibleName(item.label);
        setProperty("selected", selected);
    }
    QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        const QColor primary = theme.colorScheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2.5 pixels above and below leave a gap between the highlights of neighbouring picked
        // rows: a row 44 high gets a box 39 high.
        const QRectF box = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
        if (m_selected) {
            QColor fill = primary;
            fill.setAlphaF(0.08);
            QColor border = primary;
            border.setAlphaF(0.4);
            p.setPen(border);
            p.setBrush(fill);
            p.drawRoundedRect(box, 10, 10);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal d = 28;
        // Painter coordinates do not mirror by themselves, so each part works out its side from
        // rtl. In a row 200 wide the circle spans 8.5 to 36.5 left to right, and 163.5 to 191.5
        // right to left.
        const QRectF avatar(rtl ? box.right() - 8 - d : box.left() + 8, box.center().y() - d / 2, d, d);
        QColor avatarFill = primary;
        avatarFill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(avatarFill);
        p.drawEllipse(avatar);
        p.setPen(primary);
        const QString initial = text().isEmpty() ? QStringLiteral("?") : text().left(1).toUpper();
        p.drawText(avatar, Qt::AlignCenter, initial);
        const QRectF mark(rtl ? box.left() + 8 : box.right() - 8 - 20, box.center().y() - 10, 20, 20);
        if (m_selected) {
            p.setBrush(primary);
            p.setPen(Qt::NoPen);
            p.drawEllipse(mark);
            VIcons::paint(p, VIcons::check, mark.adjusted(4, 4, -4, -4), theme.colorScheme.onPrimary);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(theme.colorScheme.outline, 1.5));
            // The pen is 1.5 wide and straddles the edge, so the ring is drawn 1 pixel further in
            // to stay inside the 20-pixel square that the filled mark takes.
            p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
        // The 20 taken off the width is a gap of 12 beside the initial's circle and 8 beside the
        // mark. Left to right in a row 200 wide, the label starts at 48.5 and is 115 wide, ending
        // 8 before the mark at 171.5.
        const QRectF label =
            rtl ? QRectF(mark.right() + 8, box.top(), avatar.left() - mark.right() - 20, box.height())
                : QRectF(avatar.right() + 12, box.top(), mark.left() - avatar.right() - 20, box.height());
        p.setPen(theme.colorScheme.onSurface);
        DataText::draw(p, label, Qt::AlignVCenter | Qt::AlignLeading, text(), layoutDirection(), Qt::ElideRight);
    }

private:
    bool m_selected;
};
} // namespace

FilterMultiPickList::FilterMultiPickList(std::vector<FilterPickItem> items, TextFilter query, QStringList selectedIds,
                                         std::function<void(const QString &)> onToggle, QString emptyText,
                                         QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_items(std::move(items)), m_query(std::move(query)),
      m_selected(std::move(selectedIds)), m_onToggle(std::move(onToggle)), m_emptyText(std::move(emptyText))
{
    setObjectName(QStringLiteral("filterMultiPickList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    rebuild();
}

void FilterMultiPickList::setItems(std::vector<FilterPickItem> items)
{
    m_items = std::move(items);
    rebuild();
}

void FilterMultiPickList::setQuery(const TextFilter &query)
{
    m_query = query;
    rebuild();
}

void FilterMultiPickList::setSelectedIds(const QStringList &ids)
{
    m_selected = ids;
    rebuild();
}

void FilterMultiPickList::setMaxRows(int rows)
{
    // With zero rows nothing can be listed, and rebuild then shows just the empty text.
    m_maxRows = std::max(0, rows);
    rebuild();
}

FilterMultiPickList::Shown FilterMultiPickList::arrange(const std::vector<FilterPickItem> &items,
                                                        const TextFilter &query, const QStringList &selectedIds,
                                                        int maxRows)
{
    std::vector<FilterPickItem> combined;
    // Two passes put the picked items first while both groups keep the source order. The query is
    // asked only for items that are not picked, so a search cannot make a pick disappear from the
    // front.
    for (const FilterPickItem &item : items) {
        if (selectedIds.contains(item.id))
            combined.push_back(item);
    }
    for (const FilterPickItem &item : items) {
        if (!selectedIds.contains(item.id) && query.matches(item.label))
            combined.push_back(item);
    }
    Shown shown;
    // arrange can be called without going through setMaxRows, so it limits the value itself: a
    // negative number cast to size_t would become huge and cut nothing.
    maxRows = std::max(0, maxRows);
    // Counted before the cut: 3 picked and 9 matching items with 8 rows give 4 hidden. Picks count
    // towards the limit as well, so with 10 picked the last two are among the hidden.
    shown.hidden = std::max(0, int(combined.size()) - maxRows);
    combined.resize(std::min<size_t>(combined.size(), size_t(maxRows)));
    shown.rows = std::move(combined);
    return shown;
}

void FilterMultiPickList::rebuild()
{
    // Has to come before any row is added, because the new rows are appended to this same layout.
    clearLayoutLater(m_layout);
    const Shown shown = arrange(m_items, m_query, m_selected, m_maxRows);
    auto mutedLabel = [this](const QString &text, const QString &name) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        // Plain text keeps Qt from reading markup in the caller's empty text.
        label->setTextFormat(Qt::PlainText);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.onSurfaceVariant);
        label->setPalette(pal);
        m_layout->addWidget(label);
    };
    if (shown.rows.empty()) {
        mutedLabel(m_emptyText, QStringLiteral("pickListEmpty"));
        return;
    }
    for (const FilterPickItem &item : shown.rows) {
        auto *row = new PickRow(item, m_selected.contains(item.id), this);
        // The id is copied into the handler, because the arranged rows are local to this call and
        // gone by the time of a tap.
        connect(row, &QAbstractButton::clicked, this, [this, id = item.id] {
            if (m_onToggle)
                m_onToggle(id);
        });
        m_layout->addWidget(row);
    }
    if (shown.hidden > 0) {
        mutedLabel(ResponsiveContext::localized(this, QStringLiteral("%1 more — refine search").arg(shown.hidden),
                                                QStringLiteral("و %1 — استخدم البحث").arg(shown.hidden)),
                   QStringLiteral("pickListMore"));
    }
}
