#pragma once

#include <QUrl>
#include <QWidget>

namespace platform {
class ShellOpener;
}

// A grey strip with a centred caption that opens a web address on a left press. The
// caption turns pink under the pointer, and stays pink once the address has been opened.
class HyperlinkLabel : public QWidget
{
    Q_OBJECT

public:
    explicit HyperlinkLabel(const QString &caption, QWidget *parent = nullptr);

    void setAddress(const QUrl &address) { m_address = address; }
    void setShellOpener(platform::ShellOpener &opener) { m_opener = &opener; }

    QString caption() const { return m_caption; }
    bool isVisited() const { return m_visited; }
    bool isHovered() const { return m_hovered; }

    static QColor stripColour() { return QColor(192, 192, 192); }
    static QColor captionColour() { return QColor(96, 96, 96); }
    static QColor hotColour() { return QColor(255, 80, 128); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QString m_caption;
    QUrl m_address;
    platform::ShellOpener *m_opener = nullptr;
    bool m_visited = false;
    bool m_hovered = false;
};
