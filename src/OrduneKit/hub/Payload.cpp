#include "OrduneKit/hub/Payload.h"

namespace OrduneKit::Payload {

QString utf8(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto lead = quint8(bytes[i]);
        if (lead < 0x80) {
            text.append(QChar(char16_t(lead)));
            ++i;
            continue;
        }
        // The sequence's length and the range its second byte must fall in (which rules out
        // overlong forms, surrogates and values above U+10FFFF).
        int length = 0;
        quint8 low = 0x80;
        quint8 high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        qsizetype j = i + 1;
        if (length == 0) {
            text.append(QChar::ReplacementCharacter);
            i = j;
            continue;
        }
        char32_t point = lead & (0xFFu >> (length + 1));
        bool whole = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                whole = false;
                break;
            }
            const auto next = quint8(bytes[j]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                whole = false;
                break;
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        if (whole && point < 0x10000) {
            text.append(QChar(char16_t(point)));
        } else if (whole) {
            text.append(QChar(QChar::highSurrogate(point)));
            text.append(QChar(QChar::lowSurrogate(point)));
        } else {
            text.append(QChar::ReplacementCharacter);
        }
        i = j;
    }
    return text;
}

} // namespace OrduneKit::Payload
