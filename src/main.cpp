// Placeholder entry until the main window lands: it says plainly that the program is not
// finished yet.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("批量文件改名"));
    QLabel placeholder(QStringLiteral("Quillmark 正在开发中：主窗口尚未完成。\n"
                                      "(Work in progress: the main window is not built yet.)"));
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(855, 600);
    placeholder.show();
    return app.exec();
}
