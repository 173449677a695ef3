/*
 * Stores the text before emitting textChanged, so a listener that calls text() already reads the
 * new value.
 */
#include "shared/widgets/v_text_controller.h"

VTextController::VTextController(QObject *parent) : QObject(parent) {}

VTextController::VTextController(const QString &text, QObject *parent) : QObject(parent), m_text(text) {}

void VTextController::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged(m_text);
}
