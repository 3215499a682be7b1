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

namespace {

bool unchanged(const QString& shown, const QByteArray& original) {
    return shown == displayText(std::string_view(original.constData(), static_cast<size_t>(original.size())));
}

}  // namespace

// The song and MIDI files hold one byte per character, in Latin-1.
std::string storedText(const QString& shown, const QByteArray& original) {
    if (unchanged(shown, original)) return original.toStdString();
    return shown.toLatin1().toStdString();
}

CharactersBeyond beyondCharacters(const QString& shown, const QByteArray& original, int highestCode) {
    CharactersBeyond beyond{"", {-1, 0}};
    if (unchanged(shown, original)) return beyond;
    QList<char32_t> named;
    for (qsizetype at = 0; at < shown.size();) {
        char32_t code = shown[at].unicode();
        qsizetype units = 1;
        if (shown[at].isHighSurrogate() && at + 1 < shown.size() && shown[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(shown[at], shown[at + 1]);
            units = 2;
        }
        if (code > char32_t(highestCode)) {
            if (beyond.first.start < 0) beyond.first = {int(at), int(units)};
            if (!named.contains(code)) {
                named.append(code);
                if (!beyond.shown.empty()) beyond.shown += ' ';
                beyond.shown += QString::fromUcs4(&code, 1).toStdString();
            }
        }
        at += units;
    }
    return beyond;
}
