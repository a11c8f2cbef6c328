// The benchmark's floor: a bare Qt window with one QScintilla editor, set up as the program
// sets up its editor, and nothing else of the program: no shared OpenGL contexts, no
// pictures, no program library. With --labels it also draws the main window's Chinese
// texts as plain labels in the same places and faces, which is what drawing that text costs
// any program.
//
//   ohe_floor --size W H --outer W H --editor X Y W H [--labels FILE]
//
// FILE has one label a line: "left top width height song text", the text with "\n" for its
// line breaks and song 1 for the Song face ("宋体", 12 px).

#include "BareEditor.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {

void addLabels(QWidget &window, const QString &file)
{
    // As the program does: the Windows Song names are drawn in a Song face.
    for (const char *name : {"宋体", "SimSun", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), {QStringLiteral("Noto Serif CJK SC")});
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 6)
            continue;
        QString text = QString::fromUtf8(
            line.mid(f[0].size() + f[1].size() + f[2].size() + f[3].size() + f[4].size() + 5));
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        auto *label = new QLabel(text, &window);
        label->setGeometry(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        if (f[4] == "1") {
            QFont song(QStringLiteral("宋体"));
            song.setPixelSize(12);
            label->setFont(song);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSize size(750, 500), outer(750, 525);
    QRect editorPlace(42, 152, 320, 254);
    QString labels;
    for (int i = 1; i < argc; ++i) {
        const auto number = [&](int k) { return i + k < argc ? std::atoi(argv[i + k]) : 0; };
        if (std::strcmp(argv[i], "--size") == 0)
            size = QSize(number(1), number(2));
        else if (std::strcmp(argv[i], "--outer") == 0)
            outer = QSize(number(1), number(2));
        else if (std::strcmp(argv[i], "--editor") == 0)
            editorPlace = QRect(number(1), number(2), number(3), number(4));
        else if (std::strcmp(argv[i], "--labels") == 0 && i + 1 < argc)
            labels = QString::fromLocal8Bit(argv[i + 1]);
    }

    // The same size, place, editor and focus as the program's main window.
    QWidget window;
    window.setFixedSize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        window.move(s.left() + (s.width() - outer.width()) / 2,
                    s.top() + (s.height() - outer.height()) / 2);
    }
    auto *editor = new QsciScintillaBase(&window);
    editor->setGeometry(editorPlace);
    configureBareEditor(*editor);
    if (!labels.isEmpty())
        addLabels(window, labels);
    editor->setFocus();
    window.show();
    window.activateWindow();
    return app.exec();
}
