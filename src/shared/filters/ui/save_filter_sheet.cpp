/*
 * Builds the form for a preset's name, icon and colour, and delivers its answer once, through a
 * promise and the finished signal. The choices live in m_icon and m_color: a click on a swatch
 * writes one of them, then refreshSwatches brings both rows in line. Submit, cancel and the
 * closing of the host sheet all end in finish, which lets the first answer through and drops later
 * ones. A sheet destroyed before that answers none from its destructor, so a caller waiting in
 * show is released.
 */
#include "shared/filters/ui/save_filter_sheet.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/saved_filter_glyphs.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int swatchSize = 40;

// Draws the not-allowed mark of the none swatches.
void paintNone(QPainter &p, const QRectF &box, const QColor &color)
{
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    // The ring keeps the middle 40% of the box: a 38 px box is inset by 11.4 on each side, leaving
    // 15.2. A circle meets its box's diagonal about 14.6% in from the corner, so the 15% offsets
    // below end the stroke on the ring.
    const QRectF ring = box.adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3, -box.height() * 0.3);
    p.drawEllipse(ring);
    p.drawLine(ring.topLeft() + QPointF(ring.width() * 0.15, ring.height() * 0.15),
               ring.bottomRight() - QPointF(ring.width() * 0.15, ring.height() * 0.15));
}

// A swatch that fades between its unselected and its selected look. "selectedness" runs from 0
// (unselected) to 1 (selected) and is a property, so the look can be read without painting.
class Swatch : public QAbstractButton
{
public:
    explicit Swatch(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(swatchSize, swatchSize);
        setCursor(Qt::PointingHandCursor);
        setProperty("selectedness", 0.0);
    }
    void setSelected(bool selected)
    {
        // Written before the early return, so the property exists even on a swatch that was never
        // selected.
        setProperty("selected", selected);
        if (selected == m_selected)
            return;
        m_selected = selected;
        const qreal target = selected ? 1 : 0;
        const int length = int(AppMotion::duration(SaveFilterSheet::swatchDuration).count());
        // A hidden swatch jumps to its final look. The constructor's first refresh runs before the
        // sheet is shown, so an edited preset opens with its choices already marked. A running
        // fade is stopped first, or its next tick would overwrite the value set here.
        if (length <= 0 || !isVisible()) {
            if (m_fade)
                m_fade->stop();
            setSelectedness(target);
            return;
        }
        if (!m_fade) {
            m_fade = AppMotion::makeAnimation(this, SaveFilterSheet::swatchDuration, QEasingCurve::InOutQuad);
            // The start and the direction are read at each tick, so one connection serves fading
            // in and out. Turning back from 0.6 to unselected, halfway gives 0.6 + (0 - 0.6) * 0.5
            // = 0.3.
            connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
                setSelectedness(m_from + ((m_selected ? 1 : 0) - m_from) * t.toReal());
            });
        }
        // Starting from the look shown now lets a click in mid-fade turn back without a jump. It
        // is read before start, whose first tick already uses m_from.
        m_from = selectedness();
        m_fade->stop();
        m_fade->setDuration(length);
        m_fade->start();
    }

protected:
    qreal selectedness() const { return property("selectedness").toReal(); }

private:
    void setSelectedness(qreal value)
    {
        // A dynamic property does not repaint the widget by itself, hence the update.
        setProperty("selectedness", value);
        update();
    }

    bool m_selected = false;
    qreal m_from = 0;
    QVariantAnimation *m_fade = nullptr;
};

// A rounded square showing a preset icon (or none) in the chosen colour.
class IconSwatch : public Swatch
{
public:
    IconSwatch(std::optional<SavedFilterIcon> icon, QWidget *parent) : Swatch(parent), m_icon(std::move(icon))
    {
        setObjectName(QStringLiteral("iconSwatch_") + (m_icon ? m_icon->glyph : QStringLiteral("none")));
    }
    void setLook(bool selected, const QColor &color)
    {
        m_color = color;
        setSelected(selected);
        // Needed when only the colour changed: setSelected then returns early and asks for no
        // repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1 px inset makes room for the outer half of the border, which grows from 1 to 1.5
        // px.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const AppTheme &theme = AppTheme::of(this);
        const qreal t = selectedness();
        p.setPen(QPen(AppColors::lerp(theme.colorScheme.outlineVariant, m_color, t), 1 + 0.5 * t));
        p.setBrush(AppColors::lerp(theme.colorScheme.surfaceContainer, m_color, t));
        p.drawRoundedRect(r, 10, 10);
        // The none swatch rests in a neutral colour, while preset icons rest in the chosen one.
        // Selected, both turn white on a fill of the chosen colour.
        const QColor rest = m_icon ? m_color : theme.colorScheme.onSurfaceVariant;
        const QColor glyph = AppColors::lerp(rest, AppColors::white, t);
        if (m_icon)
            VIcons::paint(p, SavedFilterGlyphs::iconFor(*m_icon), r.adjusted(10, 10, -10, -10), glyph);
        else
            paintNone(p, r, glyph);
    }

private:
    std::optional<SavedFilterIcon> m_icon;
    QColor m_color;
};

// A circle of one preset colour (or the none swatch).
class ColorSwatch : public Swatch
{
public:
    ColorSwatch(std::optional<QColor> color, int index, QWidget *parent) : Swatch(parent), m_color(color)
    {
        // The index counts the none swatch as 0, so the first preset colour is colorSwatch_1.
        setObjectName(m_color ? QStringLiteral("colorSwatch_%1").arg(index) : QStringLiteral("colorSwatch_none"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        // The inset of 3 leaves room for the ring, which is 3 px wide when selected and reaches
        // 1.5 px outside the circle.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        const qreal t = selectedness();
        // With no colour of its own, the none swatch takes the theme's primary colour for its
        // ring.
        const QColor ring = m_color.value_or(theme.colorScheme.primary);
        p.setPen(QPen(AppColors::lerp(theme.colorScheme.outlineVariant, ring, t), 1 + 2 * t));
        p.setBrush(m_color.value_or(theme.colorScheme.surfaceContainer));
        p.drawEllipse(r);
        // The none mark looks the same at any selectedness, so only the ring tells that it is
        // chosen. A colour shows a white check that fades in with t.
        if (!m_color) {
            paintNone(p, r, theme.colorScheme.onSurfaceVariant);
        } else if (t > 0) {
            p.setOpacity(t);
            VIcons::paint(p, VIcons::check, r.adjusted(9, 9, -9, -9), AppColors::white);
        }
    }

private:
    std::optional<QColor> m_color;
};

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// One horizontally scrolling row of swatches.
QHBoxLayout *swatchRow(QVBoxLayout *column, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row scrolls by wheel or drag; a bar would eat its height and cut the swatches.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(swatchSize + 4);
    // The swatches stand on the sheet's own surface.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport { background: transparent; }"));
    // The returned row is empty. Callers create their swatches as children of its parentWidget,
    // which is this content widget.
    auto *content = new QWidget(scroll);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    scroll->setWidget(content);
    // setWidget makes the content fill its background; it stands on the sheet's surface instead.
    content->setAutoFillBackground(false);
    column->addWidget(scroll);
    return row;
}
} // namespace

// An existing preset takes precedence: its name, icon and colour fill the form and suggestedName
// is ignored. Without one the form starts with the suggestion, or blank, and no icon or colour.
SaveFilterSheet::SaveFilterSheet(std::optional<SavedFilter> existing, std::optional<QString> suggestedName,
                                 QWidget *parent)
    : QWidget(parent), m_promise(std::make_shared<QPromise<std::optional<SaveFilterResult>>>())
{
    setObjectName(QStringLiteral("saveFilterSheet"));
    m_promise->start();
    const bool editing = existing.has_value();
    const QString startName = existing ? existing->name() : suggestedName.value_or(QString());
    m_nameCtrl = new VTextController(startName, this);
    if (existing) {
        m_icon = SavedFilterIcon::find(existing->iconCodePoint());
        // A stored colour outside the offered ones marks no swatch, not even none, yet stays in
        // m_color and is handed back unchanged unless another swatch is clicked.
        m_color = existing->color();
    }
    auto tr = [this](const char *en, const char *ar) {
        return ResponsiveContext::localized(this, QString::fromUtf8(en), QString::fromUtf8(ar));
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto *mark = new QLabel(this);
    mark->setPixmap(VIcon::toPixmap(VIcons::plus, 20, AppTheme::of(this).colorScheme.primary));
    heading->addWidget(mark);
    auto *title = new QLabel(editing ? tr("Edit filter", "تعديل الفلتر") : tr("Save filter", "حفظ الفلتر"), this);
    title->setObjectName(QStringLiteral("saveFilterTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::of(this).textTheme.titleLarge.font());
    heading->addWidget(title, 1);
    column->addLayout(heading);

    m_nameField = new VTextField(tr("Filter name", "اسم الفلتر"), m_nameCtrl, this);
    m_nameField->setObjectName(QStringLiteral("saveFilterName"));
    m_nameField->setHint(tr("e.g. Paid this month", "مثال: مدفوعة هذا الشهر"));
    m_nameField->setPrefixIcon(VIcon::toIcon(VIcons::edit, AppTheme::of(this).colorScheme.onSurfaceVariant));
    m_nameField->setAutofocus(true);
    m_nameField->setTextInputAction(VTextInputAction::done);
    connect(m_nameField, &VTextField::changed, this, &SaveFilterSheet::refreshSubmit);
    // Submitting from the field bypasses the button, so submit checks for a blank name itself.
    connect(m_nameField, &VTextField::submitted, this, &SaveFilterSheet::submit);
    column->addWidget(m_nameField);

    column->addWidget(sectionLabel(tr("Icon (optional)", "أيقونة (اختياري)"), this));
    QHBoxLayout *icons = swatchRow(column, this);
    // None comes first, so swatch i stands for preset i - 1. refreshSwatches relies on this order,
    // for colours as well.
    QList<std::optional<SavedFilterIcon>> iconChoices{std::nullopt};
    for (const SavedFilterIcon &icon : SavedFilterIcon::presets())
        iconChoices.append(icon);
    for (const std::optional<SavedFilterIcon> &icon : iconChoices) {
        auto *swatch = new IconSwatch(icon, icons->parentWidget());
        // The icon is captured by value because the list of choices ends with the constructor,
        // long before a click.
        connect(swatch, &QAbstractButton::clicked, this, [this, icon] { setIcon(icon); });
        icons->addWidget(swatch);
        m_iconSwatches.append(swatch);
    }
    // The stretch takes the spare width, keeping the swatches together at the leading edge.
    icons->addStretch(1);

    column->addWidget(sectionLabel(tr("Color (optional)", "لون (اختياري)"), this));
    QHBoxLayout *colors = swatchRow(column, this);
    QList<std::optional<QColor>> colorChoices{std::nullopt};
    for (const QColor &color : SavedFilterGlyphs::presetColors())
        colorChoices.append(color);
    for (int i = 0; i < colorChoices.size(); ++i) {
        const std::optional<QColor> color = colorChoices[i];
        auto *swatch = new ColorSwatch(color, i, colors->parentWidget());
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { setColor(color); });
        colors->addWidget(swatch);
        m_colorSwatches.append(swatch);
    }
    colors->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new VButton(tr("Cancel", "إلغاء"), VButtonVariant::outlined, VButtonSize::md, this);
    m_cancel->setObjectName(QStringLiteral("saveFilterCancel"));
    m_cancel->setOnPressed([this] { cancel(); });
    m_submit = new VButton(editing ? tr("Update", "تحديث") : tr("Save", "حفظ"), VButtonVariant::primary,
                           VButtonSize::md, this);
    m_submit->setObjectName(QStringLiteral("saveFilterSubmit"));
    m_submit->setDsIcon(editing ? VIcons::check : VIcons::plus);
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_submit, 1);
    column->addLayout(buttons);

    // Both refreshes come last because they use the submit button and the swatches created above.
    refreshSubmit();
    refreshSwatches();
}

SaveFilterSheet::~SaveFilterSheet()
{
    // Gone without an answer (its window closed): whoever waits hears none.
    if (m_finished)
        return;
    // Only the promise is answered here. The finished signal is not emitted, so code that must
    // also hear of a destroyed sheet has to wait on show.
    m_promise->addResult(std::optional<SaveFilterResult>());
    m_promise->finish();
}

SaveFilterSheet *SaveFilterSheet::open(QWidget *context, std::optional<SavedFilter> existing,
                                       std::optional<QString> suggestedName)
{
    // Built without a parent and then handed to the host sheet, which finish finds again by
    // walking up the parents.
    auto *sheet = new SaveFilterSheet(std::move(existing), std::move(suggestedName));
    VSheet *host = VSheet::open(context, sheet);
    // Tapping outside or Escape is a cancel.
    connect(host, &VSheet::closed, sheet, [sheet] { sheet->finish(std::nullopt); });
    if (QWidget *input = sheet->m_nameField->input())
        input->setFocus();
    return sheet;
}

QCoro::Task<std::optional<SaveFilterResult>>
SaveFilterSheet::show(QWidget *context, std::optional<SavedFilter> existing, std::optional<QString> suggestedName)
{
    SaveFilterSheet *sheet = open(context, std::move(existing), std::move(suggestedName));
    // The future is taken before waiting, so nothing of the sheet is touched once the coroutine
    // resumes; the sheet may be gone by then.
    const QFuture<std::optional<SaveFilterResult>> answer = sheet->m_promise->future();
    co_return co_await answer;
}

void SaveFilterSheet::submit()
{
    // "  Paid  " is handed back as "Paid", while a name of spaces only becomes empty and leaves
    // the sheet open.
    const QString name = m_nameCtrl->text().trimmed();
    if (name.isEmpty())
        return;
    finish(SaveFilterResult{name, m_icon, m_color});
}

void SaveFilterSheet::cancel()
{
    finish(std::nullopt);
}

void SaveFilterSheet::finish(std::optional<SaveFilterResult> result)
{
    if (m_finished)
        return;
    // Set before anyone is told, because a slot of finished, or the host reporting that it closed,
    // can call back into this method. Such a call stops at the check above, and the promise gets
    // no second result.
    m_finished = true;
    m_promise->addResult(result);
    m_promise->finish();
    emit finished(result);
    // The sheet lives in the panel of its VSheet, when it was opened as one.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // Only the nearest host is closed. A sheet placed in another parent finds none and stays
        // where it is, though it has already given its answer.
        if (auto *host = qobject_cast<VSheet *>(w)) {
            host->close();
            break;
        }
    }
}

void SaveFilterSheet::setIcon(std::optional<SavedFilterIcon> icon)
{
    // Clicking the chosen icon again keeps it; going back to no icon takes the none swatch.
    m_icon = std::move(icon);
    refreshSwatches();
}

void SaveFilterSheet::setColor(std::optional<QColor> color)
{
    m_color = color;
    // The icon row is refreshed along with the colours, since its icons are drawn in the chosen
    // colour.
    refreshSwatches();
}

void SaveFilterSheet::refreshSubmit()
{
    // A blank name leaves the button with an empty callback. This runs on each change of the text,
    // so the first visible character brings the action back.
    if (m_nameCtrl->text().trimmed().isEmpty())
        m_submit->setOnPressed({});
    else
        m_submit->setOnPressed([this] { submit(); });
}

void SaveFilterSheet::refreshSwatches()
{
    const QColor chosen = SavedFilterGlyphs::displayColor(m_color, this);
    const QList<SavedFilterIcon> &presets = SavedFilterIcon::presets();
    for (int i = 0; i < m_iconSwatches.size(); ++i) {
        // Swatch 0 is chosen when there is no icon. Swatch 3 is compared with presets[2], by code
        // point alone.
        const bool selected = i == 0 ? !m_icon : (m_icon && m_icon->codePoint == presets[i - 1].codePoint);
        static_cast<IconSwatch *>(m_iconSwatches[i])->setLook(selected, chosen);
    }
    const QList<QColor> &colors = SavedFilterGlyphs::presetColors();
    for (int i = 0; i < m_colorSwatches.size(); ++i) {
        // Comparing rgba values looks at the channels only, whereas comparing QColor objects also
        // takes their colour model into account.
        const bool selected = i == 0 ? !m_color : (m_color && m_color->rgba() == colors[i - 1].rgba());
        static_cast<ColorSwatch *>(m_colorSwatches[i])->setSelected(selected);
    }
}
