// Harbix program entry.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harbix"));
    QLabel w(QStringLiteral("Harbix"));
    w.setObjectName(QStringLiteral("TForm1"));
    w.resize(400, 200);
    w.show();
    return app.exec();
}
