/*
 * Assembles the parts of a form screen and returns plain pointers to them for the caller to
 * arrange. The widgets belong to the screen or scroll parent passed in, but the bar's row has no
 * owner until the caller adds it to a layout. Whether the back button shows is decided by an event
 * filter on the screen, not when the bar is built.
 */
#include "shared/widgets/v_form_scaffold.h"
#include "core/router/router.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Shows the back button each time the screen is shown, while there is somewhere to go back to: a
// page below it, or the page it belongs under.
class BackWhenPoppable : public QObject
{
public:
    // Owned by the button it controls, so the filter is gone as soon as `m_back` would dangle.
    BackWhenPoppable(QWidget *screen, VIconButton *back) : QObject(back), m_back(back)
    {
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            const Router *router = Router::of(static_cast<QWidget *>(watched));
            m_back->setVisible(router && router->canGoBack());
        }
        // The event is only observed; returning true would keep the screen from handling it.
        return false;
    }

private:
    VIconButton *m_back;
};
} // namespace

VScreenBar buildScreenBar(QWidget *screen, const QString &title, const QString &backName, const QString &titleName)
{
    const int side = int(ResponsiveContext::contentPadding(screen));
    VScreenBar bar;
    bar.row = new QHBoxLayout;
    bar.row->setContentsMargins(side - 8, 12, side, 8);
    bar.row->setSpacing(8);
    bar.back = VIconButton::back(ResponsiveContext::localized(screen, u"Back"_qs, u"رجوع"_qs), screen);
    bar.back->setObjectName(backName);
    // The router is looked up at the press, not at build time; without one the press does nothing.
    bar.back->setOnPressed([screen] {
        if (Router *router = Router::of(screen))
            router->back();
    });
    // Hidden explicitly, so showing the screen does not bring the button up by itself; the filter
    // decides at each Show.
    bar.back->hide();
    new BackWhenPoppable(screen, bar.back);
    bar.row->addWidget(bar.back);
    bar.title = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), screen);
    bar.title->setObjectName(titleName);
    bar.row->addWidget(bar.title, 1);
    return bar;
}

VButton *buildSaveButton(QWidget *screen, const QString &objectName, std::function<void()> onSave)
{
    auto *save = new VButton(ResponsiveContext::localized(screen, u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary,
                             VButtonSize::md, screen);
    save->setObjectName(objectName);
    save->setDsIcon(VIcons::check);
    save->setOnPressed(std::move(onSave));
    return save;
}

VFormColumn buildFormColumn(QWidget *scrollParent, const QString &scrollName, const QString &formName, int maxWidth,
                            int spacing)
{
    const int side = int(ResponsiveContext::contentPadding(scrollParent));
    VFormColumn column;
    column.scroll = new QScrollArea(scrollParent);
    column.scroll->setObjectName(scrollName);
    column.scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, which the form needs as there is no horizontal scroll
    // bar to reach anything wider.
    column.scroll->setWidgetResizable(true);
    column.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *centred = new QHBoxLayout(page);
    centred->setContentsMargins(side, 8, side, 24);
    column.form = new QWidget(page);
    column.form->setObjectName(formName);
    // With a side of 16 and a maxWidth of 600, a page 1000 wide leaves 968, so the form takes 600
    // with 184 spare on each side; a page 400 wide gives it 368.
    column.form->setMaximumWidth(maxWidth);
    centred->addWidget(column.form);
    column.fields = new QVBoxLayout(column.form);
    column.fields->setContentsMargins(0, 0, 0, 0);
    column.fields->setSpacing(spacing);
    // Handed over last, once the page has its layout; the scroll area then owns the page, which
    // was created without a parent.
    column.scroll->setWidget(page);
    return column;
}
