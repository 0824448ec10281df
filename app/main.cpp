// Program start: the main window, then its event loop until the program
// ends. The program takes no command line, so Qt sees none either.
#include <QApplication>

#include "ui/desktop.h"
#include "ui/forced_close.h"
#include "ui/form1.h"

int main(int, char** argv) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    zanthe::ui::QtDesktop desktop;
    zanthe::ui::Form1 form(desktop);
    zanthe::ui::ForcedCloses forcedCloses;
    QObject::connect(&forcedCloses, &zanthe::ui::ForcedCloses::closeForced, &form,
                     &zanthe::ui::Form1::CloseForced);
    form.show();
    return app.exec();
}
