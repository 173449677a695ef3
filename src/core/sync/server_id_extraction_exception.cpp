/*
 * Builds the text of the error raised when a create reply names no server id. One helper formats
 * both the std::runtime_error message and text(), so the two agree; a missing preview shows as
 * <null>.
 */
#include "core/sync/server_id_extraction_exception.h"

#include <utility>

namespace {

QString describe(const QString &entityType, const QString &localId, const std::optional<QString> &preview)
{
    return u"ServerIdExtractionException("_qs + entityType + u"/"_qs + localId +
           u"): no id in response body \u2014 row kept pending. Preview: "_qs + preview.value_or(u"<null>"_qs);
}

} // namespace

// describe must read the arguments before std::move empties them, and it does, because the base
// class is initialised before the members.
ServerIdExtractionException::ServerIdExtractionException(QString entityType, QString localId,
                                                         std::optional<QString> responsePreview)
    : std::runtime_error(describe(entityType, localId, responsePreview).toStdString()),
      m_entityType(std::move(entityType)), m_localId(std::move(localId)), m_preview(std::move(responsePreview))
{
}

QString ServerIdExtractionException::text() const
{
    return describe(m_entityType, m_localId, m_preview);
}
