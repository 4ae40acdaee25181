#include "unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("boorloader V1.0"));
    korvflash::registerFormFont();
    TForm1 form;
    form.show();
    return application.exec();
}
