#include "scenes/scenefixture.h"

#include "core/timing.h"
#include "ui/scenes/scenefileselctor.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kScene = SceneLayout::k8x12SceneSize;   // 11908
constexpr int kFile = kScene + 24;
constexpr int kCarried = 11904;                       // what six parts carry

// The flows on an 8x12 amplifier of either product: the program's object set as start-up
// builds it, the scripted user and scene files on disk.
class Scenes8x12 : public ::testing::TestWithParam<unsigned short>
{
protected:
    void SetUp() override
    {
        // Many whole-scene transfers: a little more room for each reply's time-out on a busy
        // machine than the suite's default scale gives.
        m_scale = Timing::scale();
        Timing::setScale(0.05);
        config.reset(ConfigManger::createInstance(nullptr));
        flows.reset(SceneFlows::createInstance(nullptr));
        ASSERT_TRUE(tmp.isValid());
        amp = std::make_unique<StandinAmp>(StandinConfig::for8x12(GetParam()));
        backend.addAmp(amp.get());
        root.buildDevices();
        root.buildDataManager();
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        ASSERT_EQ(dm->currentDevice(), dev8.get());
    }

    void TearDown() override
    {
        root.shutDown();
        flows.reset();
        config.reset();
        backend.removeAmp(amp.get());
        Timing::setScale(m_scale);
    }

    bool sixPart() const { return GetParam() == 0x0102; }
    // The part of a scene a transfer of this product carries.
    int carried() const { return sixPart() ? kCarried : kScene; }

    bool reload()
    {
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        dm->loadDspConfigs();
        return TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000);
    }

    void storeScenes(const QList<int>& present, int def)
    {
        quint32 mask = 0;
        for (int p : present) {
            mask |= 1u << p;
            amp->setScene(p, pattern(char(p * 11 + 1)));
        }
        amp->setPresenceMask(mask);
        amp->setDefaultScene(def);
        ASSERT_TRUE(reload());
        TestEnv::waitFor([] { return false; }, 100);  // the load's follow-up reads
        prompt.notices.clear();
        prompt.closeAfter.clear();
    }

    // A scene whose bytes differ from position to position, with crossover types that an
    // import must correct.
    static QByteArray pattern(char seed)
    {
        QByteArray s(kScene, '\0');
        for (int i = 0; i < kScene; ++i)
            s[i] = char(seed + (i % 251));
        return s;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
    ScenePromptScript prompt;
    QTemporaryDir tmp;
    TAVO_TEST_GRAPH(&backend, &prompt);
    std::unique_ptr<ConfigManger> config;
    std::unique_ptr<SceneFlows> flows;
    double m_scale = 1.0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Products, Scenes8x12, ::testing::Values(0x0101, 0x0102),
                         [](const auto& info) { return info.param == 0x0101 ? "P0101" : "P0102"; });

// "Load Scene From File": a ".dspcfg2" file into a chosen position, its crossover types
// corrected at 968 and 988 of every record, then recalled and reloaded.
TEST_P(Scenes8x12, ImportSceneCorrectsTheCrossoversAndRecallsThePosition)
{
    QByteArray scene = pattern(7);
    for (int n = 0; n < 12; ++n) {
        qToLittleEndian<float>(9.0f, scene.data() + 992 * n + 968);
        qToLittleEndian<float>(9.0f, scene.data() + 992 * n + 988);
    }
    const QString path = writeFile("mine.dspcfg2", buildSceneFile(SceneFamily::I8O12, scene, 8, 12, 4));
    prompt.positions = {2};
    prompt.sceneFiles = {[path](int position) {
        SceneFileSelctor sel(position);
        sel.pathEdit(position)->setText(path);
        return sel.selectedScenes();
    }};
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    flows->importScene();

    QByteArray expected = scene;
    for (int n = 0; n < 12; ++n) {
        qToLittleEndian<float>(3.0f, expected.data() + 992 * n + 968);
        qToLittleEndian<float>(4.0f, expected.data() + 992 * n + 988);
    }
    EXPECT_EQ(prompt.positionModes, QList<int>{1});
    EXPECT_EQ(amp->scene(2).left(carried()), expected.left(carried()));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(dev8->sceneImage().left(carried()), expected.left(carried()));
    EXPECT_EQ(dev8->loadedScene(), 2);
    if (sixPart())
        EXPECT_FALSE(dev8->isModified());   // the reload's parts are the saved scene
    const QStringList t = prompt.flowTexts();
    EXPECT_TRUE(t.contains("Write data to scene 3 success !"));
    EXPECT_TRUE(t.contains("Refresh parameter ..."));
    EXPECT_FALSE(t.contains("Refresh parameter failed !"));
}

TEST_P(Scenes8x12, LoadDefaultSceneReloadsThroughTheProductsOwnLoad)
{
    storeScenes({1, 4}, 4);
    amp->setScene(1, pattern(3));
    amp->setDefaultScene(1);
    ASSERT_TRUE(dm->setDefaultScene(1));
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    flows->loadDefaultScene();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(dev8->sceneImage().left(carried()), pattern(3).left(carried()));
    EXPECT_FALSE(prompt.flowTexts().contains("Refresh parameter failed !"));
    EXPECT_EQ(amp->requestCount(sixPart() ? CmdReadParams : CmdReadDeviceBlock), 0);
}

// "Save Whole Scene" writes ".dspcfg2" files of 11932 bytes; "Load Whole Scene" puts them
// back into cleared positions, byte for byte as far as the product's transfer carries.
TEST_P(Scenes8x12, WholeSceneFilesRoundTripThroughDisk)
{
    storeScenes({0, 4, 9}, 4);
    const QList<QByteArray> original{amp->scene(0), amp->scene(4), amp->scene(9)};
    prompt.directories = {tmp.path()};
    flows->exportWholeScene();
    EXPECT_EQ(prompt.flowTexts().last(), "Export scene finished !");
    int i = 0;
    for (int p : {0, 4, 9}) {
        SCOPED_TRACE(p);
        const QByteArray file = fileBytes(tmp.filePath(QStringLiteral("scene-%1.dspcfg2").arg(p + 1)));
        ASSERT_EQ(file.size(), kFile);
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData()), 0x20180104u);
        EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 8), 8);
        EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 12), 12);
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 16), quint32(kScene));
        EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 20), p);
        EXPECT_EQ(file.mid(24, carried()), original.at(i++).left(carried()));
    }
    EXPECT_FALSE(QFile::exists(tmp.filePath("scene-2.dspcfg2")));

    for (int p : {0, 4, 9})
        amp->setScene(p, QByteArray(kScene, '\0'));
    amp->setPresenceMask(0);
    QStringList files;
    for (int p : {9, 0, 4})
        files << tmp.filePath(QStringLiteral("scene-%1.dspcfg2").arg(p + 1));
    prompt.openFileLists = {files};
    prompt.sceneFiles = {[](int position) {
        SceneFileSelctor sel(position);
        sel.selectButton()->click();
        return sel.selectedScenes();
    }};
    flows->importWholeScene();
    i = 0;
    for (int p : {0, 4, 9})
        EXPECT_EQ(amp->scene(p).left(carried()), original.at(i++).left(carried())) << p;
    EXPECT_EQ(amp->presenceMask(), (1u << 0) | (1u << 4) | (1u << 9));
    EXPECT_TRUE(prompt.flowTexts().contains("Import scene finished !"));
    EXPECT_FALSE(prompt.flowTexts().contains("Refresh parameter failed !"));
}

// "Save Scene To File" writes the current scene under the default position; the file reads
// back as a valid 8x12 record, while a 16x16 file is refused with the 8x12 object current.
TEST_P(Scenes8x12, ExportSceneWritesTheCurrentSceneUnderTheDefaultPosition)
{
    storeScenes({0, 6}, 6);
    dm->setChnVolume(3, -12.0, true);
    const QString path = tmp.filePath("now.dspcfg2");
    prompt.saveFiles = {path};
    flows->exportScene();
    EXPECT_TRUE(prompt.captions.last().endsWith("|*.dspcfg2"));
    EXPECT_EQ(prompt.flowTexts().last(), "Write scene 7 to file successful !");
    const SceneFileRecord r = readSceneFile(path, SceneFamily::I8O12);
    EXPECT_EQ(r.position, 6);
    EXPECT_EQ(r.data, dev8->sceneImage());
    EXPECT_EQ(qFromLittleEndian<float>(r.data.constData() + 3 * 992), -12.0f);

    const QString other = writeFile("other.dspcfg3",
                                    buildSceneFile(SceneFamily::I16O16, QByteArray(16452, '\0'), 16, 16, 1));
    EXPECT_FALSE(readSceneFile(other, SceneFamily::I8O12).isValid());
}
