// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/file_names.h"

#include <QFile>
#include <QTextCodec>
#include <QUrl>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace {

// MIB number of UTF-8.
constexpr int utf8_mib = 106;
// First of the lone surrogates that stand for the bytes 0x80 to 0xFF.
constexpr char16_t escaped_bytes = 0xDC00;

// UTF-8 in which a byte of an ill-formed sequence becomes the lone surrogate
// U+DC00 + byte, and such a surrogate the byte again. A sequence cut at the
// end of one piece of a stream waits in the converter state for the next.
class byte_keeping_codec final : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8, ill-formed bytes kept"); }
    // Not UTF-8's own number: Qt takes that one as plain UTF-8 and checks
    // names against it, leaving out of folder listings what this codec keeps.
    int mibEnum() const override { return -utf8_mib; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override {
        QByteArray joined;
        if (state != nullptr && state->remainingChars > 0) {
            // The start of a sequence the last piece ended in.
            for (int i = 0; i < state->remainingChars; ++i) joined += char(state->state_data[i]);
            joined.append(in, length);
            state->remainingChars = 0;
            in = joined.constData();
            length = joined.size();
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(in);
        QString out;
        out.reserve(length);
        int i = 0;
        while (i < length) {
            const int start = i;
            UChar32 c = 0;
            U8_NEXT(bytes, i, length, c);
            if (c >= 0) {
                if (U_IS_BMP(c)) {
                    out += QChar(char16_t(c));
                } else {
                    out += QChar(U16_LEAD(c));
                    out += QChar(U16_TRAIL(c));
                }
                continue;
            }
            if (state != nullptr && i == length && U8_IS_LEAD(bytes[start])) {
                // Cut short by the end of this piece, not ill-formed: kept for the next.
                state->remainingChars = length - start;
                for (int k = start; k < length; ++k) state->state_data[k - start] = bytes[k];
                break;
            }
            for (int k = start; k < i; ++k) out += QChar(char16_t(escaped_bytes + bytes[k]));
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override {
        QVector<char16_t> joined;
        const auto* units = reinterpret_cast<const char16_t*>(in);
        if (state != nullptr && state->remainingChars > 0) {
            // A lead surrogate the last piece ended in.
            joined << char16_t(state->state_data[0]);
            for (int k = 0; k < length; ++k) joined << units[k];
            state->remainingChars = 0;
            units = joined.constData();
            length = joined.size();
        }
        QByteArray out;
        out.reserve(length * 3);
        int i = 0;
        while (i < length) {
            UChar32 c = 0;
            U16_NEXT(units, i, length, c);
            if (!U_IS_SURROGATE(c)) {
                uint8_t encoded[U8_MAX_LENGTH];
                int size = 0;
                U8_APPEND_UNSAFE(encoded, size, c);
                out.append(reinterpret_cast<const char*>(encoded), size);
            } else if (c >= escaped_bytes + 0x80 && c <= escaped_bytes + 0xFF) {
                out += char(c - escaped_bytes);
            } else if (state != nullptr && i == length && U16_IS_LEAD(c)) {
                state->remainingChars = 1;
                state->state_data[0] = uint(c);
            } else {
                // Any other lone surrogate stands for nothing.
                out += (state != nullptr && (state->flags & ConvertInvalidToNull)) ? '\0' : '?';
                if (state != nullptr) ++state->invalidChars;
            }
        }
        return out;
    }
};

} // namespace

QTextCodec* byte_keeping_utf8() {
    // Qt registers every codec it is given and deletes them at its end.
    static QTextCodec* const codec = new byte_keeping_codec;
    return codec;
}

void keep_file_name_bytes() {
    const QTextCodec* locale = QTextCodec::codecForLocale();
    if (locale != nullptr && locale->mibEnum() == utf8_mib) QTextCodec::setCodecForLocale(byte_keeping_utf8());
}

QString local_file_of(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    const QString decoded = url.toLocalFile();
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QTextCodec::codecForMib(utf8_mib)->toUnicode(bytes.constData(), bytes.size(), &state);
    const bool utf8 = state.invalidChars == 0 && state.remainingChars == 0;
    // A UTF-8 name reads the same either way; the path alone is the name only
    // when toLocalFile() takes it as it is (no server, no drive letter).
    if (utf8 || !url.host().isEmpty() || decoded != url.path(QUrl::FullyDecoded)) return decoded;
    return QFile::decodeName(bytes);
}
