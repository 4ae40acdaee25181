/*
 * Prints the dialog's comment above a picture on one page. The constructor builds the form, wires
 * the print button and fills the comment from the template file. The button asks the system print
 * dialog for a printer and, once it is accepted, passes the printer, the current comment and the
 * stored picture to printPage, which draws both into the fixed layout rectangles.
 */
#include "app/print.h"
#include "ui_print.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "base/textfile.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace printlayout {
const QRect commentRect(50, 30, 705, 550);
const QRect pictureRect(50, 570, 705, 311);
}

namespace {

const QString kTemplateFile = QStringLiteral("./template.txt");
const QColor kCommentPen(0, 0, 2);

} // namespace

bool printPage(QPrinter& printer, const QString& comment, const QPixmap& picture)
{
    QPainter painter;
    // If the printer cannot be started, nothing is drawn and the painter needs no end.
    if (!painter.begin(&printer)) {
        qWarning().noquote() << QString::fromUtf8("Ошибка открытия принтера!");
        return false;
    }
    painter.setFont(QFont(QStringLiteral("Arial"), 14));
    painter.setPen(kCommentPen);
    // Without TextDontClip the text stops at the rectangle's lower edge.
    painter.drawText(printlayout::commentRect, Qt::TextWordWrap, comment);
    // The whole pixmap is scaled into the 705 x 311 rectangle, so its aspect ratio follows the
    // rectangle, not the picture.
    painter.drawPixmap(printlayout::pictureRect, picture);
    painter.end();
    return true;
}

Print::Print(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::Print)
{
    ui->setupUi(this);
    // Connected by member: as a slot its name would send the form's by-name
    // wiring looking for a "clicked" of the dialog itself.
    connect(ui->pushButton_print, &QPushButton::clicked, this, &Print::on_Print_clicked);
    loadTemplate();
}

Print::~Print()
{
    delete ui;
}

QString Print::comment() const
{
    return ui->plainTextEdit->toPlainText();
}

void Print::loadTemplate()
{
    QFile file(appPath(kTemplateFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        msg::warning(this, QStringLiteral("Error"),
                     QStringLiteral("Can't open' %1\nReason: %2.").arg(kTemplateFile, file.errorString()));
        return;
    }
    ui->plainTextEdit->setPlainText(utf8UpToFirstZero(file.readAll()));
    file.close();
}

void Print::on_Print_clicked()
{
    logLine(QStringLiteral("PRINT clicked"));
    // Screen resolution makes the printer's device units match the coordinates of the layout
    // rectangles.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog chooser(&printer, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    printPage(printer, comment(), m_picture);
}
