#include "EightBitText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace platform {
namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per direction, opened once: opening an ICU converter loads its table.
UConverter *encoder()
{
    static Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open("GBK", &status));
        if (U_SUCCESS(status))
            ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC,
                                  nullptr, nullptr, &status);
        return c;
    }();
    return converter.get();
}

UConverter *decoder()
{
    static Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        return Converter(ucnv_open("GBK", &status));
    }();
    return converter.get();
}

} // namespace

QByteArray toEightBit(const QString &text)
{
    if (text.isEmpty())
        return {};
    UConverter *conv = encoder();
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
        return {};
    out.truncate(n);
    return out;
}

QString fromEightBit(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter *conv = decoder();
    ucnv_resetToUnicode(conv);
    // GBK never yields more UTF-16 units than it has bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.truncate(n);
    return out;
}

} // namespace platform
