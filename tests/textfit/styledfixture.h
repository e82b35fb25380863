#pragma once

#include "common/uifixture.h"

#include "app/sysmanager.h"
#include "app/translation.h"

#include <QApplication>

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
};
