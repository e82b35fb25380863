#pragma once

#include "common/uifixture.h"

#include "app/sysmanager.h"
#include "app/translation.h"

#include <QApplication>
#include <QTest>

// The program's objects with the program's style sheets, as the user sees them; the
// language a test installs is removed again afterwards.
class StyledUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        qApp->setStyleSheet(SysManager::loadStyleSheets());
    }
    void TearDown() override
    {
        Translation::install(-1);
        qApp->setStyleSheet(QString());
        UiTest::TearDown();
    }

    // Starts again over an amplifier of this family, with the main window shown; false when
    // the window was never exposed.
    bool showFresh(const StandinConfig& config)
    {
        TearDown();
        SetUp();
        build(config);
        window->showCentered();
        return QTest::qWaitForWindowExposed(window.get());
    }
};
