/*
 * Routes every box through one process-wide presenter: while one is set, boxes go to it; otherwise
 * a modal QMessageBox with one OK button runs.
 */
#include "flashboxes.h"

namespace korvflash {

namespace {

BoxPresenter& presenter()
{
    static BoxPresenter current;
    return current;
}

} // namespace

void setBoxPresenter(BoxPresenter replacement)
{
    presenter() = std::move(replacement);
}

void showBox(QWidget* parent, const FlashBox& box)
{
    if (presenter()) {
        presenter()(parent, box);
        return;
    }
    QMessageBox message(box.icon, box.title, box.text, QMessageBox::Ok, parent);
    message.exec();
}

} // namespace korvflash
