/*
 * Copies text between one editor and one controller. A user's edit goes to the controller first
 * and is then announced through edited(); a controller change goes to the editor without that
 * signal. Each flag is raised only around the write it guards, because the change signal comes
 * back during that write.
 */
#include "shared/widgets/v_text_binding.h"

#include "shared/widgets/v_text_controller.h"

#include <QLineEdit>
#include <QPlainTextEdit>

VTextBinding::VTextBinding(QObject *parent) : QObject(parent) {}

void VTextBinding::detachEditor()
{
    // The editor itself is not deleted, only forgotten.
    QObject::disconnect(m_editorConnection);
    m_line = nullptr;
    m_plain = nullptr;
}

void VTextBinding::attach(QLineEdit *editor)
{
    detachEditor();
    m_line = editor;
    // Copied before the connection is made, so taking over the controller's text is not reported
    // as an edit. Without a controller the editor keeps its own text.
    copyFromController();
    m_editorConnection = connect(editor, &QLineEdit::textChanged, this, &VTextBinding::onEditorChanged);
}

void VTextBinding::attach(QPlainTextEdit *editor)
{
    detachEditor();
    m_plain = editor;
    copyFromController();
    m_editorConnection = connect(editor, &QPlainTextEdit::textChanged, this, &VTextBinding::onEditorChanged);
}

void VTextBinding::setController(VTextController *controller)
{
    if (controller == m_controller)
        return;
    QObject::disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller)
        m_controllerConnection =
            connect(controller, &VTextController::textChanged, this, &VTextBinding::onControllerChanged);
    copyFromController();
}

QString VTextBinding::editorText() const
{
    if (m_line)
        return m_line->text();
    if (m_plain)
        return m_plain->toPlainText();
    return {};
}

void VTextBinding::setEditorText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else if (m_plain)
        m_plain->setPlainText(text);
}

void VTextBinding::copyFromController()
{
    if (!m_controller)
        return;
    const QString text = m_controller->text();
    // Writing equal text would still move a line edit's cursor to the end and drop its undo
    // history.
    if (text == editorText())
        return;
    m_syncingFromExternal = true;
    setEditorText(text);
    m_syncingFromExternal = false;
}

void VTextBinding::onEditorChanged()
{
    if (m_syncingFromExternal)
        return;
    const QString text = editorText();
    if (m_controller) {
        m_syncingToExternal = true;
        m_controller->setText(text);
        m_syncingToExternal = false;
    }
    // Sent after the controller was updated, so a listener that reads the controller finds the new
    // text there.
    emit edited(text);
}

void VTextBinding::onControllerChanged()
{
    if (m_syncingToExternal)
        return;
    copyFromController();
}
