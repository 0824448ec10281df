// Program start: --help and --version answered in the terminal, then the
// main window and its event loop until the program ends. Qt itself sees no
// command line.
#include "app/command_line.h"
#include "app/display_check.h"
#include "ui/desktop.h"
#include "ui/forced_close.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
    zanthe::app::AnswerCommandLine(argc, argv);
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
