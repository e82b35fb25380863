#pragma once

#include "common/rootfixture.h"
#include "common/testenv.h"

#include "core/configmanger.h"
#include "core/qeventwaiter.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "scenes/scenefile.h"
#include "scenes/sceneflows.h"
#include "protocol/cmdcode.h"
#include "usb/hidwatcher.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A user who answers from a script and writes down everything shown to them.
class ScenePromptScript : public UserPrompt
{
public:
    struct Notice {
        QString text;
        bool withOk;
    };
    QList<Notice> notices;
    QStringList questions;
    QList<bool> answers;               // questions: OK / Cancel, in order; Cancel when out
    QStringList openFiles;             // openFileName answers, in order
    QList<QStringList> openFileLists;  // openFileNames answers, in order
    QStringList saveFiles;             // saveFileName answers
    QStringList directories;           // existingDirectory answers
    QStringList captions;              // every chooser and scene dialog title, in order
    QList<int> positions;              // chooseScenePosition answers (-1: cancelled)
    QList<int> positionModes;          // the modes the position dialog was opened with
    // chooseSceneFiles answers: each gets the position argument and returns the files.
    QList<std::function<QList<ChosenSceneFile>(int)>> sceneFiles;
    QList<int> sceneFilePositions;     // the position arguments of chooseSceneFiles
    QList<int> closeAfter;

    void showNotice(const QString& text, const QString&, bool withOk) override { notices.append({text, withOk}); }
    void closeNotice() override {}
    void closeNoticeAfter(int ms) override { closeAfter.append(ms); }
    bool askQuestion(const QString& text) override
    {
        questions.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QString openFileName(const QString& caption, const QString&, const QString& filter) override
    {
        captions.append(caption + QLatin1Char('|') + filter);
        return openFiles.isEmpty() ? QString() : openFiles.takeFirst();
    }
    QStringList openFileNames(const QString& caption, const QString&, const QString& filter) override
    {
        captions.append(caption + QLatin1Char('|') + filter);
        return openFileLists.isEmpty() ? QStringList() : openFileLists.takeFirst();
    }
    QString saveFileName(const QString& caption, const QString&, const QString& filter) override
    {
        captions.append(caption + QLatin1Char('|') + filter);
        return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
    }
    QString existingDirectory(const QString& caption, const QString&) override
    {
        captions.append(caption);
        return directories.isEmpty() ? QString() : directories.takeFirst();
    }
    int chooseScenePosition(const QString& title, int mode) override
    {
        captions.append(title);
        positionModes.append(mode);
        return positions.isEmpty() ? -1 : positions.takeFirst();
    }
    QList<ChosenSceneFile> chooseSceneFiles(const QString& title, int position) override
    {
        captions.append(title);
        sceneFilePositions.append(position);
        return sceneFiles.isEmpty() ? QList<ChosenSceneFile>() : sceneFiles.takeFirst()(position);
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Notice& n : notices)
            t.append(n.text);
        return t;
    }
    // The texts the flow itself showed, without the device's progress lines.
    QStringList flowTexts() const
    {
        QStringList t;
        for (const Notice& n : notices) {
            if (!n.text.contains(QLatin1String(" ... ")) || !n.text.endsWith(QLatin1Char('%')))
                t.append(n.text);
        }
        return t;
    }
};

// The program's object set as start-up builds it (device manager, watcher, both device
// objects, data manager, settings manager) with a 16x16 stand-in amplifier that may be left
// off the bus, and the scripted user.
class SceneTest : public ::testing::Test
{
protected:
    static constexpr int kScene = SceneLayout::k16x16SceneSize;

    void SetUp() override
    {
        config.reset(ConfigManger::createInstance(nullptr));
        flows.reset(SceneFlows::createInstance(nullptr));
        ASSERT_TRUE(tmp.isValid());
    }

    void TearDown() override
    {
        root.shutDown();
        flows.reset();
        config.reset();
        if (plugged)
            backend.removeAmp(&amp);
    }

    // Builds the device objects and the data manager; with the amplifier on the bus, returns
    // once its parameter image has been loaded.
    void build(bool withAmp = true)
    {
        if (withAmp) {
            backend.addAmp(&amp);
            plugged = true;
        }
        root.buildDevices();
        root.buildDataManager();
        if (withAmp) {
            QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
            ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        }
    }

    // Reads the image again after the stand-in was set up behind the program's back.
    bool reload()
    {
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        dm->loadDspConfigs();
        return TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000);
    }

    // Positions present on the stand-in, and its default; then reloaded into the program.
    void storeScenes(const QList<int>& present, int def)
    {
        quint32 mask = 0;
        for (int p : present) {
            mask |= 1u << p;
            amp.setScene(p, pattern(char(p * 11 + 1)));
        }
        amp.setPresenceMask(mask);
        amp.setDefaultScene(def);
        ASSERT_TRUE(reload());
        // Let the load's follow-up reads pass, and forget what the load showed.
        QEventWaiter settle(100);
        prompt.notices.clear();
        prompt.closeAfter.clear();
    }

    // A scene whose bytes differ from position to position; float fields stay finite.
    static QByteArray pattern(char seed)
    {
        QByteArray s(kScene, '\0');
        for (int i = 0; i < kScene; ++i)
            s[i] = char(seed + (i % 251));
        return s;
    }

    // A scene file on disk as another program might have written it.
    QString makeFile(const QString& name, const QByteArray& scene, int position, int size = -1)
    {
        QByteArray file = buildSceneFile(SceneFamily::I16O16, scene, 16, 16, 0);
        qToLittleEndian<qint32>(position, file.data() + 20);
        if (size >= 0)
            file.resize(size);
        const QString path = tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The scene requests (and image reads) the stand-in received from `from` on, with their
    // first payload word; runs of one code (chunks) collapsed.
    QList<QPair<quint32, qint32>> steps(size_t from = 0) const
    {
        QList<QPair<quint32, qint32>> out;
        const auto log = amp.requestLog();
        for (size_t i = from; i < log.size(); ++i) {
            const quint32 c = log[i].command;
            static const QList<quint32> kScene{CmdLoadScene, CmdSaveScene, CmdSetDefaultScene, CmdDeleteScene,
                                               CmdSelectScene, CmdReadScene, CmdWriteScene, CmdReadParams};
            if (!kScene.contains(c))
                continue;
            if (!out.isEmpty() && out.last().first == c && (c == CmdReadScene || c == CmdWriteScene || c == CmdReadParams))
                continue;
            const qint32 w0 = log[i].payload.size() >= 4 ? qFromLittleEndian<qint32>(log[i].payload.constData()) : 0;
            out.append({c, w0});
        }
        return out;
    }
    // Lets the command queue send everything.
    bool settle() { return TestEnv::waitFor([&] { return dev16->queuedCount() == 0; }, 20000); }
    size_t mark() const { return amp.requestLog().size(); }
    int count(quint32 code, size_t from) const
    {
        int n = 0;
        const auto log = amp.requestLog();
        for (size_t i = from; i < log.size(); ++i)
            n += log[i].command == code ? 1 : 0;
        return n;
    }

    // The scene data with the crossover correction an import applies.
    static QByteArray corrected(QByteArray scene)
    {
        correctSceneCrossovers(scene, SceneFamily::I16O16);
        return scene;
    }

    StandinAmp amp;
    StandinBackend backend;
    bool plugged = false;
    ScenePromptScript prompt;
    QTemporaryDir tmp;
    TAVO_TEST_GRAPH(&backend, &prompt);
    std::unique_ptr<ConfigManger> config;
    std::unique_ptr<SceneFlows> flows;
};
