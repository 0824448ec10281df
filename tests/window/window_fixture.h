// The fixture of the window tests: every test function gets a fresh Form1
// on a scripted desktop, shown and exposed, and nothing of it outlives the
// function.
#pragma once

#include <QObject>
#include <QTest>
#include <memory>

#include "scripted_desktop.h"
#include "ui/form1.h"

namespace zanthe::ui::testing {

class WindowTest : public QObject {
    Q_OBJECT

protected slots:
    // Qt Test calls these around every test function of a derived class.
    void init() {
        desktop_ = std::make_unique<ScriptedDesktop>();
        form_ = std::make_unique<Form1>(*desktop_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() {
        form_.reset();
        desktop_.reset();
    }

protected:
    std::unique_ptr<ScriptedDesktop> desktop_;
    std::unique_ptr<Form1> form_;
};

}  // namespace zanthe::ui::testing
