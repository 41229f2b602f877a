#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Trelvane");
    QApplication::setApplicationName("Trelvane");
    QWidget window;
    window.setWindowTitle("Trelvane");
    window.setFixedSize(1100, 600);
    window.show();
    return app.exec();
}
