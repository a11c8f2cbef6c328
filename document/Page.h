#pragma once

#include <QByteArray>

enum class PageVariant
{
    Preview, // one more line break after <body>
    Save,
};

// Wraps 8-bit text into a complete XHTML 1.0 Transitional page declared as gb2312:
// header, the text unchanged, footer.
QByteArray BuildPage(const QByteArray &text, PageVariant variant);

// Whether the bytes are a whole page of the Preview variant, as a preview writes it.
bool isPreviewPage(const QByteArray &bytes);

// The fixed parts that BuildPage puts around the text.
QByteArray pageHeader(PageVariant variant);
QByteArray pageFooter();
