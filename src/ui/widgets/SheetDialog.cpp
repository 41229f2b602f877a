/*
 * Sets the dialog up once, in its constructor; the palette colour is painted because auto-fill is
 * on.
 */
#include "ui/widgets/SheetDialog.h"

#include "ui/theme/Palette.h"

SheetDialog::SheetDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(pal);
}
