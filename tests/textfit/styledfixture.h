#pragma once

#include "common/uifixture.h"

#include "app/sysmanager.h"
#include "app/translation.h"

#include <QApplication>
#include <QtTest/QTest>

#include <vector>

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

    struct Family {
        const char* name;
        StandinConfig config;
    };
    // Both families' amplifiers, the 16x16 first.
    static std::vector<Family> families()
    {
        return {{"16x16", StandinConfig::for16x16()}, {"8x12", StandinConfig::for8x12()}};
    }

    // Takes the objects down and builds them again over an amplifier of the family, with the
    // main window on screen (use under ASSERT_NO_FATAL_FAILURE).
    void showFamily(const Family& family)
    {
        TearDown();
        SetUp();
        build(family.config);
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};
