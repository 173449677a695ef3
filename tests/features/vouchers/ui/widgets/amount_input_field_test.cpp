/*
 * Checks how an amount box cuts typed text down to an amount and how it shows errors, caption and
 * direction. The filter is tried alone first. The fixture then types into the editor and compares
 * three places that must agree: the editor's text, the caller's controller and the changed signal.
 */
#include "features/vouchers/ui/widgets/amount_input_field.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text_controller.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(AmountInputFieldFilter, KeepsTheLongestLeadingAmount)
{
    struct Case
    {
        const char *typed;
        const char *kept;
    };
    // What is kept is a prefix: digits, at most one dot and at most two decimals. The first
    // character that does not fit ends it and is not skipped, so "1,250.50" gives "1" and not
    // "1250.50". Half-typed forms such as "." and "100." survive, leading zeros stay, and Arabic
    // digits are not accepted.
    const Case cases[] = {
        {"1,250.50", "1"}, {"-5", ""},           {"abc", ""},  {"12.345", "12.34"}, {"1.2.3", "1.2"},
        {".", "."},        {"0", "0"},           {".5", ".5"}, {"a12", ""},         {"12a", "12"},
        {"100.", "100."},  {"007.10", "007.10"}, {"", ""},     {"1 000", "1"},      {"٣٤", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountInputField::filtered(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
}

class AmountInputFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&window);
        field = new AmountInputField(&controller, false, &window, u"Amount paid"_qs);
        layout->addWidget(field);
        window.resize(400, 240);
        window.show();
    }
    // Typed as a keyboard would, one character at a time.
    void type(const QString &text)
    {
        // Each character goes through the filter together with the text already there, as in real
        // typing.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field->editor(), &press);
        }
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    VTextController controller;
    AmountInputField *field = nullptr;
};

TEST_F(AmountInputFieldTest, TypingHandsOverOnlyWhatTheFilterKeeps)
{
    QSignalSpy changes(field, &AmountInputField::changed);
    // The first five characters pass; the last makes "12.345", which is cut back to "12.34".
    type(u"12.345"_qs);
    EXPECT_EQ(field->editor()->text(), u"12.34"_qs);
    EXPECT_EQ(controller.text(), u"12.34"_qs);
    // The number of signals is left open; the last one must carry the filtered text.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toString(), u"12.34"_qs);

    // A letter put in front of the text empties the field.
    field->editor()->setCursorPosition(0);
    // The text is now "x12.34". Its longest leading amount is empty, so the digits behind the
    // letter go as well.
    type(u"x"_qs);
    EXPECT_EQ(field->editor()->text(), u""_qs);
    EXPECT_EQ(controller.text(), u""_qs);
}

TEST_F(AmountInputFieldTest, TheCallersControllerFillsAndClearsTheField)
{
    // The editor must follow the controller at once, as no events are processed in between.
    controller.setText(u"45.5"_qs);
    EXPECT_EQ(field->editor()->text(), u"45.5"_qs);
    controller.clear();
    EXPECT_EQ(field->editor()->text(), u""_qs);
}

TEST_F(AmountInputFieldTest, AnErrorThickensTheFrameAndStandsBetweenFrameAndCaption)
{
    // The caption is the fixed word, not the label "Amount paid" given to the constructor.
    EXPECT_EQ(field->caption()->text(), u"Amount"_qs);
    EXPECT_EQ(field->editor()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(field->framePen().widthF(), 1);
    EXPECT_FALSE(field->errorLabel()->isVisible());

    field->setErrorText(u"Enter an amount"_qs);
    // Lets the layout place the newly shown error label before positions are compared.
    QCoreApplication::processEvents();
    const QPen pen = field->framePen();
    EXPECT_EQ(pen.widthF(), 2);
    EXPECT_EQ(pen.color(), AppTheme::of(field).colorScheme.error);
    ASSERT_TRUE(field->errorLabel()->isVisible());
    EXPECT_EQ(field->errorLabel()->text(), u"Enter an amount"_qs);
    EXPECT_GT(field->errorLabel()->y(), field->editor()->geometry().bottom());
    EXPECT_GT(field->caption()->y(), field->errorLabel()->geometry().bottom());

    // No value, as opposed to some text, removes the error, and the frame goes back to its thin
    // width.
    field->setErrorText(std::nullopt);
    EXPECT_EQ(field->framePen().widthF(), 1);
}

// The label names the field for assistive tools; the caption is the same in every use.
TEST(AmountInputFieldLanguage, TheCaptionFollowsTheLayoutAndTheLabelIsNotShown)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    {
        QWidget window;
        VTextController controller;
        // Declared after its parent window, so it is destroyed first and leaves the window's
        // children; the window then does not delete a stack object.
        AmountInputField field(&controller, false, &window, u"Paid to supplier"_qs);
        EXPECT_EQ(field.caption()->text(), u"المبلغ"_qs);
        // Amounts are typed left to right in an Arabic layout too.
        EXPECT_EQ(field.editor()->layoutDirection(), Qt::LeftToRight);
        for (const QLabel *label : field.findChildren<QLabel *>())
            EXPECT_NE(label->text(), u"Paid to supplier"_qs);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
