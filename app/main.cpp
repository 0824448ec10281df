// Program start: the main window, then its event loop until the program
// ends. The program takes no command line, so Qt sees none either.
#include "app/display_check.h"
#include "ui/desktop.h"
#include "ui/forced_close.h"
#include "ui/form1.h"

int main(int, char** argv) {
    int qtArgc = 1;
    const std::unique_ptr<QApplication> app = zanthe::app::StartApplication(qtArgc, argv);
    zanthe::ui::QtDesktop desktop;
    zanthe::ui::Form1 form(desktop);
    zanthe::ui::ForcedCloses forcedCloses;
    QObject::connect(&forcedCloses, &zanthe::ui::ForcedCloses::closeForced, &form,
                     &zanthe::ui::Form1::CloseForced);
    form.show();
    return app->exec();
}
