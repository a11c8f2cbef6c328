#include "EightBitText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstdio>
#include <memory>

namespace platform {
namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

QByteArray &converterName()
{
    static QByteArray name("GBK");
    return name;
}

enum class Direction
{
    ToEightBit,
    FromEightBit
};

// What GBK cannot hold becomes a decimal character reference, every character alike. ICU's own
// escape callback skips the code points Unicode calls default-ignorable (the soft hyphen, the
// zero-width joiner, direction marks, variation selectors), which would drop them from the
// page without a trace: a joined emoji falls apart, "❤️" loses its emoji form.
void escapeAsReference(const void *, UConverterFromUnicodeArgs *args, const UChar *, int32_t,
                       UChar32 codePoint, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR) // reset, close, clone: nothing to write
        return;
    char reference[16];
    const int length = std::snprintf(reference, sizeof reference, "&#%d;", int(codePoint));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, reference, length, 0, err);
}

// Puts U+FFFD where bytes do not decode, and counts the places.
void countAndSubstitute(const void *context, UConverterToUnicodeArgs *args, const char *, int32_t,
                        UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR) // reset, close, clone: nothing to write
        return;
    if (context)
        ++*static_cast<qsizetype *>(const_cast<void *>(context));
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// One converter per direction, opened on first use and kept: opening an ICU converter loads
// its table. A converter that failed to open is tried again next time.
Converter &converterSlot(Direction direction)
{
    static Converter encoder, decoder;
    return direction == Direction::ToEightBit ? encoder : decoder;
}

UConverter *converter(Direction direction)
{
    Converter &slot = converterSlot(direction);
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open(converterName().constData(), &status));
        if (U_SUCCESS(status) && direction == Direction::ToEightBit)
            ucnv_setFromUCallBack(c.get(), escapeAsReference, nullptr, nullptr, nullptr, &status);
        if (U_SUCCESS(status))
            slot = std::move(c);
    }
    return slot.get();
}

Error conversionFailed()
{
    return failure(QStringLiteral("无法转换 GBK 编码（系统的 ICU 编码数据不可用）。"),
                   Error::Kind::Unconvertible);
}

} // namespace

void setEightBitConverterName(const QByteArray &icuName)
{
    converterName() = icuName.isEmpty() ? QByteArray("GBK") : icuName;
    converterSlot(Direction::ToEightBit).reset();
    converterSlot(Direction::FromEightBit).reset();
}

Result<QByteArray> toEightBit(const QString &text)
{
    UConverter *conv = converter(Direction::ToEightBit);
    if (!conv)
        return conversionFailed();
    if (text.isEmpty())
        return QByteArray("");
    ucnv_resetFromUnicode(conv);
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    // GBK needs at most two bytes per UTF-16 unit; character references can need more,
    // and then ICU reports the exact length for a second pass.
    QByteArray out(qsizetype(text.size()) * 2 + 16, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src, int32_t(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(conv);
        ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src, int32_t(text.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return conversionFailed();
    out.truncate(n);
    return out;
}

Result<QString> fromEightBit(const QByteArray &bytes, qsizetype *undecodable)
{
    UConverter *conv = converter(Direction::FromEightBit);
    if (!conv)
        return conversionFailed();
    qsizetype places = 0;
    UErrorCode callbackStatus = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, countAndSubstitute, &places, nullptr, nullptr, &callbackStatus);
    if (undecodable)
        *undecodable = 0;
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    ucnv_resetToUnicode(conv);
    // GBK never yields more UTF-16 units than it has bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return conversionFailed();
    out.truncate(n);
    if (undecodable)
        *undecodable = places;
    return out;
}

} // namespace platform
