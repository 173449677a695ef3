#pragma once

#include <QCoroTask>

#include <functional>

class ContactExportService;
class QWidget;
class VButton;
class VCard;

// What the contact export and import screens share: the template card and its button, and
// making the template and handing it on.
class ContactFileActions
{
public:
    // The outlined "Template" button with its download icon.
    static VButton *templateButton(const QWidget *view, QWidget *parent, std::function<void()> onPressed);
    // "Import Template", the line on what it holds, and the button.
    static VCard *templateCard(const QWidget *view, VButton *button, QWidget *parent);

    // Writes the template and shares it; a failure of either shows its text in a snack bar.
    static QCoro::Task<void> makeAndShareTemplate(QWidget *view, ContactExportService &service);
};
