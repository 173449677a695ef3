#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// A picture the user picked as the shop's logo, made ready to keep: decoded, scaled down (never
// up) to fit maxWidth by maxHeight with its aspect kept, and encoded again, as PNG when it has
// transparent pixels and as JPEG otherwise. The receipt's logo box is small and the logo lives in
// the preferences as base64, so a photo straight off a camera must not go there whole.
class FittedLogo
{
public:
    static constexpr int maxWidth = 600;
    static constexpr int maxHeight = 300;
    static constexpr int jpegQuality = 85;

    enum class Failure { unreadable, notAnImage };

    // The bytes to store, or none when the file holds no picture this build can read.
    static std::optional<QByteArray> fit(const QByteArray &fileBytes);
    // Reads the file and fits it on a thread of its own, so a large photo never holds up the
    // window.
    static QCoro::Task<FittedLogo> fromFile(QString path);

    const std::optional<QByteArray> &bytes() const { return m_bytes; }
    // Why there are no bytes; none when there are.
    std::optional<Failure> failure() const { return m_failure; }

private:
    static FittedLogo read(const QString &path);

    std::optional<QByteArray> m_bytes;
    std::optional<Failure> m_failure;
};
