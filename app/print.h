#pragma once
// The File menu's print dialog "Print": an editable comment, preloaded from
// "template.txt" in the application folder, printed on one A4 page above a
// picture of the main window.

#include <QDialog>
#include <QPixmap>

class QPrinter;

namespace Ui {
class Print;
}

// Where the comment and the picture go on the page, in device units of a
// printer in screen-resolution mode.
namespace printlayout {
extern const QRect commentRect;   // 50, 30, 705 x 550
extern const QRect pictureRect;   // 50, 570, 705 x 311
}

// Draws the page: the comment in Arial 14 pt, word-wrapped and cut at the
// lower edge of its rectangle, then the whole picture scaled into its own.
// False, with the log line "Ошибка открытия принтера!", when the printer
// cannot start.
bool printPage(QPrinter& printer, const QString& comment, const QPixmap& picture);

class Print : public QDialog {
    Q_OBJECT
public:
    explicit Print(QWidget* parent = nullptr);
    ~Print() override;

    // The picture that goes under the comment; the main window hands over
    // its copy before it shows the dialog.
    void setPicture(const QPixmap& picture) { m_picture = picture; }
    const QPixmap& picture() const { return m_picture; }
    QString comment() const;

    // Fills the comment from "template.txt": the bytes up to the first zero
    // byte, as UTF-8. A file that cannot be read gives a box and leaves the
    // comment empty.
    void loadTemplate();
    // The print button: the system print dialog for an A4 portrait printer,
    // then the page. Cancelled, nothing is printed; the dialog stays open
    // either way, so the operator can print again.
    void on_Print_clicked();

private:
    Ui::Print* ui;
    QPixmap m_picture;
};
