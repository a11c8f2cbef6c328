#pragma once

// Gives the browser's own texts (its context menu: 返回, 重新加载, 复制, ...) in Chinese, as
// the rest of the program is, whatever the desktop's language. Once per process; before the
// first view, since a view keeps the texts its actions were made with.
void installBrowserChineseTranslation();
