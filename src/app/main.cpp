#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Trimlet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRIMLET_VERSION));
    return 0;
}
