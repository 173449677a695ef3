/*
 * Builds nine widgets of the design system and checks that each can be laid out and painted at a
 * width of 360 pixels. The table of factories drives a parameterized test: the parameter holds an
 * index into the table, a layout direction and a brightness, and the test builds that component
 * afresh in a host, renders it to an image and walks its child widgets. The factories that need
 * several setters are functions, the others are lambdas in the table. A new row in the table is
 * picked up by the suite without any other change.
 */
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_dashed_divider.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_logo_dot.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_text_field_addon.h"

#include "widget_host.h"

#include <QLabel>

#include <functional>

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores; make returns a new widget without a parent, which the
// test's layout then takes over.
struct Component
{
    const char *name;
    std::function<QWidget *()> make;
};

QWidget *card()
{
    auto *card = new VCard(new QLabel(QStringLiteral("Today's sales, with a line long enough to wrap twice over")));
    card->setTitle(QStringLiteral("Sales"));
    card->setAction(new VButton(QStringLiteral("All"), VButtonVariant::ghost, VButtonSize::sm));
    return card;
}

QWidget *emptyState()
{
    auto *empty = new VEmptyState(QStringLiteral("No products yet"));
    empty->setDsIcon(VIcons::product);
    empty->setMessage(QStringLiteral("Products you add show up here, ready for the point of sale."));
    empty->setActionLabel(QStringLiteral("Add product"));
    empty->setOnAction([] {});
    return empty;
}

QWidget *button()
{
    auto *button = new VButton(QStringLiteral("Pay in cash"), VButtonVariant::primary, VButtonSize::lg);
    button->setDsIcon(VIcons::cash);
    button->setOnPressed([] {});
    button->setFullWidth(true);
    return button;
}

QWidget *textField()
{
    auto *controller = new VTextController(QStringLiteral("0551234567"));
    auto *field = new VTextField(QStringLiteral("Phone"), controller);
    // The field becomes the controller's QObject parent, so the controller is deleted with it and
    // no case leaves one behind.
    controller->setParent(field);
    field->setKeyboardType(VKeyboardType::phone);
    field->setRequired(true);
    field->setAddon(new VTextFieldAddon(QStringLiteral(".example.test")));
    field->setSuffixWidget(new VIconButton(VIcons::eye, QStringLiteral("Show"), VButtonVariant::ghost));
    field->setErrorText(QStringLiteral("A phone number has ten digits, starting with a zero, and nothing else at all"));
    return field;
}

QWidget *searchBar()
{
    auto *bar = new VSearchBar;
    bar->controller()->setText(QStringLiteral("milk"));
    return bar;
}

// The row's position is the test parameter, while the test's name comes from the name field, so
// reordering rows moves no names.
const Component components[] = {
    {"card", card},
    {"iconTile", [] { return new VIconTile(44, 20, VIconTileTone::accentSoft); }},
    {"divider", [] { return new VDashedDivider; }},
    {"emptyState", emptyState},
    {"logoDot", [] { return new VLogoDot(64, VLogoTone::accent, QStringLiteral("ف")); }},
    {"button", button},
    {"iconButton", [] { return new VIconButton(VIcons::trash, QStringLiteral("Delete"), VButtonVariant::outlined); }},
    {"textField", textField},
    {"searchBar", searchBar},
};

using RenderCase = std::tuple<int, Qt::LayoutDirection, Brightness>;

class EveryComponent : public ::testing::TestWithParam<RenderCase>
{
};

// Each component draws something and keeps every visible part of itself inside its own box, in
// both directions and both modes, at a phone width.
TEST_P(EveryComponent, RendersInsideItsBounds)
{
    const auto [index, direction, brightness] = GetParam();
    // The host is given the mode and direction before the component exists, so the component is
    // laid out under them from the start.
    WidgetHost host(brightness, direction);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // Without margins the whole 360 pixels go to the component, which is what the width check
    // below counts on.
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *widget = components[index].make();
    layout->addWidget(widget);
    host.show(row, 360);
    // Fatal, because an empty widget would give an empty image and the checks after it would say
    // nothing.
    ASSERT_FALSE(widget->size().isEmpty());
    EXPECT_LE(widget->width(), 360);
    // A layout can squeeze a widget below what it needs; this catches a component that ended up
    // shorter than its own minimum.
    EXPECT_GE(widget->height(), widget->minimumSizeHint().height());

    const QImage image = renderImage(*widget);
    // Counts the pixels that are not fully transparent; a single one is enough to pass.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(drawn, 0);

    // The search is recursive, so widgets nested inside other children are checked too, not just
    // the direct ones.
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        // Hidden children are skipped, since a layout does not place them and their geometry means
        // nothing.
        if (!child->isVisibleTo(widget))
            continue;
        // A child's own geometry is relative to its immediate parent, so it is mapped to the
        // component first. In a component 360 wide the columns run from 0 to 359: a child at 350
        // that is 10 wide fits, one that is 11 wide does not.
        const QRect box(child->mapTo(widget, QPoint(0, 0)), child->size());
        EXPECT_TRUE(widget->rect().contains(box))
            << child->metaObject()->className() << " " << child->objectName().toStdString() << " at " << box.x() << ","
            << box.y() << " " << box.width() << "x" << box.height();
        // A text can lie inside the component and still lose its last line, so its height is
        // compared with what it needs at the width it was given.
        if (auto *text = qobject_cast<VText *>(child)) {
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "wrapped text is cut";
        }
    }
}

// Nine components, two directions and two modes make 36 tests.
INSTANTIATE_TEST_SUITE_P(DesignSystemRenderTest, EveryComponent,
                         ::testing::Combine(::testing::Range(0, int(std::size(components))),
                                            ::testing::Values(Qt::LeftToRight, Qt::RightToLeft),
                                            ::testing::Values(Brightness::Light, Brightness::Dark)),
                         [](const auto &info) {
                             // Index 0 with left to right and light gives "card_ltr_light"; index
                             // 8 with right to left and dark gives "searchBar_rtl_dark".
                             return std::string(components[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == Qt::LeftToRight ? "_ltr" : "_rtl") +
                                    (std::get<2>(info.param) == Brightness::Light ? "_light" : "_dark");
                         });

} // namespace
