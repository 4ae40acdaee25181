#pragma once
// Every message box of korvflash goes through here, so that tests can record
// the boxes instead of showing them.

#include <QMessageBox>
#include <QString>
#include <functional>

namespace korvflash {

struct FlashBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
};

using BoxPresenter = std::function<void(QWidget* parent, const FlashBox& box)>;

// Replaces the real boxes; an empty presenter restores them.
void setBoxPresenter(BoxPresenter presenter);
// Shows a modal box with one OK button.
void showBox(QWidget* parent, const FlashBox& box);

} // namespace korvflash
