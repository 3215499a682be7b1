#include <QStringDecoder>

#include "platform/ui/qt/qt_internal.h"

// Text in MIDI files is Latin-1 as a rule and UTF-8 now and then; the bytes are kept as they
// came and only decoded to be shown.
QString displayText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string storedText(const QString& shown, const QByteArray& original) {
    if (shown == displayText(std::string_view(original.constData(), static_cast<size_t>(original.size())))) {
        return original.toStdString();
    }
    return shown.toStdString();
}
