// Precompiled once for the whole suite: the test framework and the widgets headers.
#pragma once
#ifdef __cplusplus
#include "widgets.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
