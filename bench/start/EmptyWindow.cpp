// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench/startup.sh: a Qt Widgets program that shows an empty window of the main
// window's size and ends, as the program does with QUILLMARK_QUIT_WHEN_SHOWN, once the window
// is painted and the event loop runs.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        window.repaint();
        QApplication::quit();
    });
    return QApplication::exec();
}
