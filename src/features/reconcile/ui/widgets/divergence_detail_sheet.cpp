/*
 * Builds the contents of the sheet that explains one difference, opens it over a window and turns
 * its closing into an answer. `ask` creates the widget, hands it to a draggable VSheet and
 * suspends until that closes, then returns what `answer` holds. Both buttons go through `choose`,
 * which stores the answer and closes the sheet, so a sheet closed in another way leaves the answer
 * empty. `shown` keeps no record of open sheets; it searches the window's children. The two
 * painted classes at the top serve the panels that `addFieldDiff` builds.
 */
#include "features/reconcile/ui/widgets/divergence_detail_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/divergence_looks.h"
#include "features/reconcile/ui/widgets/reconcile_note.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A small rounded tag in front of a value: "Local" on orange, "Server" on green.
class ValueTag : public QWidget
{
public:
    ValueTag(const QString &text, const QColor &color, QWidget *parent) : QWidget(parent), m_text(text), m_color(color)
    {
        // The width is measured in the same font the tag is painted with, so the text fits: a text
        // 30 pixels wide gives a tag of 46 by 20, with 8 pixels free on either side.
        QFont bold = AppTextStyle::sans(11, 700).font();
        setFont(bold);
        setFixedSize(QFontMetrics(bold).horizontalAdvance(text) + 16, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(m_color, 0.16));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        // The fill was drawn without a pen so that it has no outline, but text is drawn with the
        // pen, so one has to be set again here.
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

// The panel of one differing column, on the sunken colour.
class DiffPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme is looked up at each paint and not stored, so a repaint is enough to pick up
        // other colours.
        const AppTheme &theme = AppTheme::of(this);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.setBrush(theme.mode.sunken);
        // A one-pixel line is centred on its path, so the rectangle is drawn in by half a pixel on
        // each side; otherwise half the border would fall outside the widget and be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

QCoro::Task<std::optional<DivergenceSheetAction>> DivergenceDetailSheet::ask(QWidget *context,
                                                                             const Divergence &divergence)
{
    // Without a widget there is no window to open over; the caller gets the same empty answer as
    // for a dismissed sheet.
    if (!context)
        co_return std::nullopt;
    // The constructor copies what it shows out of `divergence`, which is not read after the first
    // suspension, so the reference need not stay valid while the sheet is open.
    auto *sheet = new DivergenceDetailSheet(divergence, context->window());
    // The sheet's parent is the window and not `context`, so a direction set on `context` alone
    // would not be inherited and is copied over.
    sheet->setLayoutDirection(context->layoutDirection());
    // In a window 800 pixels high the sheet opens at 560 and can be dragged between 320 and 760.
    VSheet::openDraggable(context, sheet, {minHeight, initialHeight, maxHeight});
    auto closed = untilSheetClosed<DivergenceDetailSheet, std::optional<DivergenceSheetAction>>(
        sheet, [](const DivergenceDetailSheet &open) { return open.answer(); });
    co_return co_await closed;
}

DivergenceDetailSheet *DivergenceDetailSheet::shown(const QWidget *context)
{
    if (!context || !context->window())
        return nullptr;
    for (DivergenceDetailSheet *sheet : context->window()->findChildren<DivergenceDetailSheet *>()) {
        // The sheet need not be a direct child of its VSheet, so the search climbs the parents
        // until it meets one.
        const auto *holder = qobject_cast<VSheet *>(sheet->parentWidget());
        for (QWidget *w = sheet->parentWidget(); w && !holder; w = w->parentWidget())
            holder = qobject_cast<VSheet *>(w);
        // A closed sheet can still be among the window's children, so finding the widget is not
        // enough; its holder must be open too.
        if (holder && !holder->isClosed())
            return sheet;
    }
    return nullptr;
}

DivergenceDetailSheet::DivergenceDetailSheet(const Divergence &divergence, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("divergenceDetailSheet"));
    const ReconcileWords words(parent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("divergenceSheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, which matters because the horizontal bar is off:
    // anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(10);

    auto *title =
        new VText(divergence.title(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(800), body);
    title->setObjectName(QStringLiteral("divergenceSheetTitle"));
    column->addWidget(title);
    if (divergence.subtitle) {
        auto *subtitle = new VText(*divergence.subtitle,
                                   AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), body);
        subtitle->setObjectName(QStringLiteral("divergenceSheetSubtitle"));
        column->addWidget(subtitle);
    }
    column->addSpacing(4);
    // The object name given here goes to the value's text, not to its caption, so a lookup by name
    // finds the value.
    addInfoRow(column, u"divergenceSheetCause"_qs, words.causeRow(),
               DivergenceLooks::causeLabel(divergence.cause, words));
    addInfoRow(column, u"divergenceSheetFix"_qs, words.fixRow(),
               DivergenceLooks::fixLabel(divergence.suggestedFix, words));
    // Severity is the one row that passes a colour, which also makes its value bold in
    // `addInfoRow`.
    addInfoRow(column, u"divergenceSheetSeverity"_qs, words.severityRow(),
               DivergenceLooks::severityLabel(divergence.severity, words),
               DivergenceLooks::severityColor(divergence.severity));
    if (!divergence.id.isEmpty())
        addInfoRow(column, u"divergenceSheetId"_qs, words.idRow(), divergence.id);

    if (!divergence.fieldDiff.empty()) {
        column->addSpacing(6);
        auto *heading = new VText(words.fieldDiffs(),
                                  AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), body);
        heading->setObjectName(QStringLiteral("divergenceSheetDiffHeading"));
        column->addWidget(heading);
        for (const FieldDifference &difference : divergence.fieldDiff)
            addFieldDiff(column, difference.column, difference.local, difference.server);
    }

    column->addSpacing(8);
    // The choice follows the severity, not the suggested fix. For a manual difference `m_fix`
    // stays null, so users of `fixButton` must check it.
    if (divergence.severity == DivergenceSeverity::manual) {
        auto *note = new ReconcileNote(VIcons::alert, DivergenceColors::red, std::nullopt, words.manualNote(), body);
        note->setObjectName(QStringLiteral("divergenceSheetManualNote"));
        column->addWidget(note);
    } else {
        m_fix = new VButton(DivergenceLooks::fixLabel(divergence.suggestedFix, words), VButtonVariant::primary,
                            VButtonSize::md, body);
        m_fix->setObjectName(QStringLiteral("divergenceSheetFixButton"));
        m_fix->setDsIcon(VIcons::service);
        m_fix->setFullWidth(true);
        // The button only records the choice and closes the sheet; carrying out the fix is left to
        // whoever awaited `ask`.
        m_fix->setOnPressed([this] { choose(DivergenceSheetAction::fix); });
        column->addWidget(m_fix);
    }
    m_close = new VButton(words.close(), VButtonVariant::ghost, VButtonSize::md, body);
    m_close->setObjectName(QStringLiteral("divergenceSheetClose"));
    m_close->setFullWidth(true);
    // Closing by this button answers `skip`, which a caller can tell apart from the empty answer
    // of a sheet dragged away.
    m_close->setOnPressed([this] { choose(DivergenceSheetAction::skip); });
    column->addWidget(m_close);
    // Takes up the height left over when the contents are shorter than the viewport, so the rows
    // stay together at the top.
    column->addStretch(1);
    // The body was created without a parent; from here the scroll area owns it.
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

void DivergenceDetailSheet::choose(DivergenceSheetAction action)
{
    // The answer must be stored before the close, because the waiting `ask` reads it once the
    // sheet has closed.
    m_answer = action;
    VSheet::closeHolding(this);
}

void DivergenceDetailSheet::addInfoRow(QVBoxLayout *column, const QString &name, const QString &label,
                                       const QString &value, const QColor &color)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
    // The same width for every caption lines the values up in one column across the rows.
    caption->setFixedWidth(labelColumn);
    row->addWidget(caption, 0, Qt::AlignTop);
    // The default colour is an invalid QColor, so `isValid` tells whether the caller chose one:
    // weight 700 with a colour, 500 without.
    auto *text = new VText(
        value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, color).withWeight(color.isValid() ? 700 : 500),
        this);
    text->setObjectName(name);
    row->addWidget(text, 1);
    // Both texts were created as children of the sheet; adding the row to the column moves them
    // under the scrolled body.
    column->addLayout(row);
}

void DivergenceDetailSheet::addFieldDiff(QVBoxLayout *column, const QString &columnName, const QString &local,
                                         const QString &server)
{
    const ReconcileWords words(this);
    auto *panel = new DiffPanel(this);
    // The column name ends each object name, so a column "price" gives "divergenceDiff_price",
    // "divergenceDiffLocal_price" and "divergenceDiffServer_price".
    panel->setObjectName(u"divergenceDiff_"_qs + columnName);
    auto *lines = new QVBoxLayout(panel);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(6);
    lines->addWidget(new VText(
        columnName,
        AppTextStyle::fromMetrics(AppTypeScale::labelLarge, AppTheme::of(this).colorScheme.primary).withWeight(700),
        panel));
    // Builds one side's line. It captures locals by reference, which holds because it is called
    // only before this method returns.
    const auto addSide = [&](const QString &tag, const QColor &tagColor, const QString &value, const QString &name) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ValueTag(tag, tagColor, panel), 0, Qt::AlignTop);
        QWidget *text = nullptr;
        // An empty value gets a grey italic wording in place of a blank, so the reader sees that
        // this side holds nothing. Null and empty strings are treated alike.
        if (value.isEmpty()) {
            auto *empty = new QLabel(words.emptyValue(), panel);
            empty->setTextFormat(Qt::PlainText);
            QFont italic = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).font();
            italic.setItalic(true);
            empty->setFont(italic);
            QPalette palette = empty->palette();
            // QLabel draws plain text in the WindowText role, so the colour is set there.
            palette.setColor(QPalette::WindowText, DivergenceColors::grey);
            empty->setPalette(palette);
            text = empty;
        } else {
            text = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), panel);
        }
        text->setObjectName(name);
        row->addWidget(text, 1);
        lines->addLayout(row);
    };
    addSide(words.localTag(), DivergenceColors::orange, local, u"divergenceDiffLocal_"_qs + columnName);
    addSide(words.serverTag(), DivergenceColors::green, server, u"divergenceDiffServer_"_qs + columnName);
    column->addWidget(panel);
}
