/*
 * Draws the page's dialogs as a frame over the browser widget and waits for each answer in a
 * nested event loop. ask fills and places the frame, then blocks in a QEventLoop whose exit code,
 * 1 or 0, is the answer. finish ends that loop and is reached from the buttons, Enter, the window
 * hiding and dismiss. m_loop is set only while a dialog waits: ask then refuses another, and
 * finish otherwise does nothing.
 */
#include "PageDialogs.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter is handled by the dialog itself; no button may become the window's default.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

PageDialogs::PageDialogs(QWidget *browser) : QFrame(browser)
{
    setObjectName(QStringLiteral("页面对话框1"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    auto *caption = new QLabel(QStringLiteral("此网页显示："), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("页面对话框文字1"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("页面对话框输入1"));
    m_stop = new QCheckBox(QStringLiteral("禁止此网页再显示对话框"), this);
    m_stop->setObjectName(QStringLiteral("不再显示对话框1"));
    m_ok = makeButton(QStringLiteral("确定"), QStringLiteral("页面对话框确定1"), this);
    m_cancel = makeButton(QStringLiteral("取消"), QStringLiteral("页面对话框取消1"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_message);
    layout->addWidget(m_input);
    layout->addWidget(m_stop);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    hide();
}

bool PageDialogs::ask(Kind kind, const QString &message, const QString &defaultText,
                      QString *answer)
{
    // Cleared first, so that every refusal and every cancel leave the caller an empty answer.
    if (answer)
        answer->clear();
    QWidget *window = parentWidget()->window();
    if (m_stopped || m_loop || !window->isVisible())
        return false;

    // m_sinceLast restarts when a dialog closes, so the gap runs from the last answer. With
    // answers 1.5 s apart, the second dialog counts 2 and the third 3, which offers the checkbox;
    // a gap of 2000 ms or more starts the count again at 1.
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < RowGapMs)
        ++m_inARow;
    else
        m_inARow = 1;
    const bool offerStop = m_inARow >= OfferStopFrom;

    m_message->setText(message);
    m_input->setVisible(kind == Kind::Prompt);
    m_input->setText(defaultText);
    m_cancel->setVisible(kind != Kind::Alert);
    m_stop->setChecked(false);
    m_stop->setVisible(offerStop);
    placeOverBrowser();
    show();
    raise();
    if (kind == Kind::Prompt) {
        m_input->setFocus();
        m_input->selectAll();
    } else {
        m_ok->setFocus();
    }

    QEventLoop loop;
    m_loop = &loop;
    window->installEventFilter(this);
    // The frame can be deleted while the nested loop runs; then no member is touched after the
    // loop returns.
    QPointer<PageDialogs> alive(this);
    const bool accepted = loop.exec() == 1;
    if (!alive)
        return false;
    // The filter lives only as long as the loop, so a window hidden between dialogs ends nothing.
    window->removeEventFilter(this);
    m_loop = nullptr;
    hide();
    // The stop lasts for this object's life: every later ask answers false at once.
    if (offerStop && m_stop->isChecked())
        m_stopped = true;
    m_sinceLast.start();
    if (accepted && kind == Kind::Prompt && answer)
        *answer = m_input->text();
    if (window->isVisible())
        parentWidget()->setFocus();
    return accepted;
}

bool PageDialogs::eventFilter(QObject *watched, QEvent *event)
{
    // The preview window is closing (its button, Esc): the page gets Cancel and the window
    // can go.
    if (m_loop && event->type() == QEvent::Hide && watched == parentWidget()->window())
        finish(false);
    return QFrame::eventFilter(watched, event);
}

void PageDialogs::keyPressEvent(QKeyEvent *event)
{
    // Enter answers 确定; Esc is left to the window, which closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused cancel button makes Enter answer cancel.
        finish(focusWidget() != m_cancel);
        return;
    }
    QFrame::keyPressEvent(event);
}

void PageDialogs::placeOverBrowser()
{
    const QSize area = parentWidget()->size();
    // For example, a 300×400 browser gives width 280 and x 10; a hint of 150 high puts y at
    // (400-150)/3 = 83, and y is never above 10.
    const int width = qMin(360, area.width() - 20);
    setFixedWidth(width);
    adjustSize();
    const int height = qMin(sizeHint().height(), area.height() - 20);
    setGeometry((area.width() - width) / 2, qMax(10, (area.height() - height) / 3), width, height);
}

void PageDialogs::finish(bool accepted)
{
    if (m_loop)
        m_loop->exit(accepted ? 1 : 0);
}
