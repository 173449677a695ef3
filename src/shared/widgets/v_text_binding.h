#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class VTextController;

// Keeps an input widget and a caller's VTextController in step both ways. The widget edits its
// own text; a change on one side is copied to the other, and two flags stop the copy from
// echoing back to the side it came from. The controller may be replaced or destroyed at any
// time: a destroyed controller is simply no longer written to.
class VTextBinding : public QObject
{
    Q_OBJECT

public:
    explicit VTextBinding(QObject *parent = nullptr);

    // The widget that shows the text; attaching another one detaches the first. The widget
    // takes the controller's text.
    void attach(QLineEdit *editor);
    void attach(QPlainTextEdit *editor);

    VTextController *controller() const { return m_controller; }
    // Listens to the new controller instead of the old one and shows its text when it differs.
    void setController(VTextController *controller);

    QString editorText() const;

signals:
    // The text changed in the widget, not because the controller changed: the user edited it.
    void edited(const QString &text);

private:
    void detachEditor();
    void setEditorText(const QString &text);
    void onEditorChanged();
    void onControllerChanged();
    void copyFromController();

    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    QPointer<VTextController> m_controller;
    QMetaObject::Connection m_editorConnection;
    QMetaObject::Connection m_controllerConnection;
    bool m_syncingFromExternal = false;
    bool m_syncingToExternal = false;
};
