/*
 * Builds a page from a fixed XHTML header, the caller's bytes unchanged and a fixed footer, and
 * recognises a whole Preview page by that header and footer. The two headers differ by one CRLF
 * only.
 */
#include "Page.h"

namespace {

const QByteArray SaveHeader = QByteArrayLiteral(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n"
    "<title>TMP_NAME</title>\r\n"
    "<META NAME=\"Author\" CONTENT=\"\">\r\n"
    "<META NAME=\"Keywords\" CONTENT=\"\">\r\n"
    "<META NAME=\"Description\" CONTENT=\"\">\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "\r\n");

// A Save page whose text starts with CRLF is therefore byte for byte the Preview page of the rest
// of that text.
const QByteArray PreviewHeader = SaveHeader + "\r\n";

const QByteArray Footer = QByteArrayLiteral("\r\n\r\n</body>\r\n</html>\r\n");

} // namespace

QByteArray BuildPage(const QByteArray &text, PageVariant variant)
{
    const QByteArray &header = variant == PageVariant::Preview ? PreviewHeader : SaveHeader;
    QByteArray page;
    page.reserve(header.size() + text.size() + Footer.size());
    page += header;
    page += text;
    page += Footer;
    return page;
}

bool isPreviewPage(const QByteArray &bytes)
{
    // The size check keeps header and footer from sharing bytes, since the header's closing CRLFs
    // could also begin the footer.
    return bytes.size() >= PreviewHeader.size() + Footer.size() &&
           bytes.startsWith(PreviewHeader) && bytes.endsWith(Footer);
}

QByteArray pageHeader(PageVariant variant)
{
    return variant == PageVariant::Preview ? PreviewHeader : SaveHeader;
}

QByteArray pageFooter()
{
    return Footer;
}
