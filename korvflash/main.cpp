/*
 * Runs korvflash: prepares the application, shows the form, enters the event loop.
 */
#include "unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    korvflash::prepareApplication();
    TForm1 form;
    form.show();
    return application.exec();
}
