/*
 * Tests DataManager's channel model without a completed load: its sixteen OutputChannel objects,
 * the selected channel and the EQ link group, the relaying of both device objects' signals, the EQ
 * mode shared with ConfigManger, the behaviour with no current device and the mapping between
 * percent and dB. The rule most cases check is that a link group holding the selected channel
 * keeps it last. Setting a link group without it stores the list as given. Lists are compared as
 * channel ids through a small helper.
 */
#include "modelfixture.h"

#include "core/configmanger.h"

#include <QStringList>

namespace {
// Turns a channel list into ids, with -1 for a null entry, so that lists compare as plain
// integers.
QList<int> ids(const QList<OutputChannel*>& list)
{
    QList<int> out;
    for (OutputChannel* c : list)
        out.append(c ? c->id() : -1);
    return out;
}
} // namespace

TEST_F(ModelTest, StartsWithSixteenChannelsAndChannelZeroSelectedAndLinked)
{
    // Every channel is created with the manager as parent; indexes outside 0..15 give null.
    build(false, false);
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(dm->channel(i), nullptr);
        EXPECT_EQ(dm->channel(i)->id(), i);
        EXPECT_EQ(dm->channel(i)->parent(), dm.get());
    }
    EXPECT_EQ(dm->channel(-1), nullptr);
    EXPECT_EQ(dm->channel(16), nullptr);
    EXPECT_EQ(dm->selectedChannel(), ch(0));
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{0}));
    EXPECT_EQ(dm->eqType(), 0);
    EXPECT_EQ(DataManager::eqBandCount(), 31);
    // 31 graphic frequencies from 20 to 20000 Hz, with 100 Hz at index 7 and 1000 Hz at index 17.
    const QList<int>& geq = DataManager::geqFrequencies();
    ASSERT_EQ(geq.size(), 31);
    EXPECT_EQ(geq.first(), 20);
    EXPECT_EQ(geq.at(7), 100);
    EXPECT_EQ(geq.at(17), 1000);
    EXPECT_EQ(geq.last(), 20000);
    // A second creation hands back the same object.
    EXPECT_EQ(DataManager::createInstance(nullptr), dm.get());
}

TEST_F(ModelTest, SelectionKeepsTheSelectedChannelLastInTheLinkGroup)
{
    build(false, false);
    QStringList log;
    QObject::connect(dm.get(), &DataManager::selectedChannelChanged,
                     [&](OutputChannel* c) { log << QStringLiteral("selected %1").arg(c ? c->id() : -1); });
    QObject::connect(dm.get(), &DataManager::eqChannelChanged, [&] { log << QStringLiteral("list"); });

    // A group that holds the selected channel gets it moved to the end.
    dm->setEQChannels({ch(0), ch(3), ch(5)});
    // The selected channel 0 moves from the front to the end; the other channels keep their order.
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{3, 5, 0}));
    EXPECT_EQ(log, QStringList{"list"});

    // Selecting a member keeps the group and moves the member last.
    log.clear();
    dm->selectChannel(3);
    EXPECT_EQ(dm->selectedChannel(), ch(3));
    // Selecting member 3 keeps the group and only reorders it: {3, 5, 0} becomes {5, 0, 3}. The
    // selection signal comes before the list signal.
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{5, 0, 3}));
    EXPECT_EQ(log, (QStringList{"selected 3", "list"}));

    // Selecting a channel outside the group replaces the group by that channel alone.
    log.clear();
    dm->selectChannel(7);
    // Channel 7 was not a member, so the old group {5, 0, 3} is dropped.
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{7}));
    EXPECT_EQ(log, (QStringList{"selected 7", "list"}));

    // Re-selecting the selected channel, or an index outside 0..15, does nothing.
    log.clear();
    dm->setEQChannels({ch(1), ch(2)});  // without the selected channel: stored as given
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{1, 2}));
    dm->selectChannel(7);
    dm->selectChannel(16);
    dm->selectChannel(-1);
    EXPECT_EQ(dm->selectedChannel(), ch(7));
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{1, 2}));
    // The list signal here comes from setEQChannels alone; the three selections emitted nothing.
    EXPECT_EQ(log, QStringList{"list"});

    // The list signal comes also when nothing changed.
    log.clear();
    dm->setEQChannels(dm->eqChannels());
    EXPECT_EQ(log, QStringList{"list"});
}

TEST_F(ModelTest, LinkGroupDropsNullDuplicateAndForeignEntries)
{
    build(false, false);
    OutputChannel stray(4, dm.get());  // not one of the manager's sixteen
    // The null entry, the second ch(2) and the foreign channel with id 4 are dropped; ch(0), the
    // selected channel, moves last, so 2, 9, 0 remain.
    dm->setEQChannels({ch(2), nullptr, ch(2), &stray, ch(0), ch(9)});
    EXPECT_EQ(ids(dm->eqChannels()), (QList<int>{2, 9, 0}));
}

TEST_F(ModelTest, RelaysTheSignalsOfBothDeviceObjects)
{
    build(false, false);
    // Each of the two device objects has its signals reached through the manager, arguments
    // included.
    for (DSPDevice* dev : {static_cast<DSPDevice*>(dev8.get()), static_cast<DSPDevice*>(dev16.get())}) {
        SCOPED_TRACE(dev->devType());
        QSignalSpy mix(dm.get(), &DataManager::mixChnLoad);
        QSignalSpy conn(dm.get(), &DataManager::connectStateChanged);
        QSignalSpy progress(dm.get(), &DataManager::processChanged);
        QSignalSpy inVol(dm.get(), &DataManager::inputVolChanged);
        QSignalSpy error(dm.get(), &DataManager::dataError);
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        emit dev->mixChnLoad();
        emit dev->connectStateChanged();
        emit dev->processChanged(42);
        emit dev->inputVolChanged(3, 4, 2);
        emit dev->dataError();
        emit dev->dspParamLoaded();
        EXPECT_EQ(mix.count(), 1);
        EXPECT_EQ(conn.count(), 1);
        ASSERT_EQ(progress.count(), 1);
        EXPECT_EQ(progress.at(0).at(0).toInt(), 42);
        ASSERT_EQ(inVol.count(), 1);
        EXPECT_EQ(inVol.at(0), (QList<QVariant>{3, 4, 2}));
        EXPECT_EQ(error.count(), 1);
        EXPECT_EQ(loaded.count(), 1);
    }
}

TEST_F(ModelTest, TakesOverTheStoredEQModeFromTheSettings)
{
    // The settings object is created before build(), so the manager can take its stored mode from
    // it.
    std::unique_ptr<ConfigManger> config(ConfigManger::createInstance(nullptr));
    build(false, false);
    QSignalSpy changed(dm.get(), &DataManager::eqTypeChanged);

    // A mode set in the settings reaches the manager with one eqTypeChanged.
    config->setEQType(1);
    EXPECT_EQ(config->eqType(), 1);
    EXPECT_EQ(dm->eqType(), 1);
    EXPECT_EQ(changed.count(), 1);
    config->eqType();  // same mode again: no signal
    EXPECT_EQ(changed.count(), 1);

    dm->setEQType(0);
    EXPECT_EQ(changed.count(), 2);
    // 7 is no mode: it is ignored, without a signal.
    dm->setEQType(7);  // not a mode
    EXPECT_EQ(dm->eqType(), 0);
    EXPECT_EQ(changed.count(), 2);
    // Sets the stored mode back to 0.
    config->setEQType(0);
}

TEST_F(ModelTest, WithoutACurrentDeviceEveryCallIsQuiet)
{
    build(false, false);
    // Once both device objects are gone the manager has no current device.
    dev16.reset();
    dev8.reset();
    ASSERT_EQ(dm->currentDevice(), nullptr);
    QSignalSpy eq(dm.get(), &DataManager::eqParamChanged);
    QSignalSpy delay(dm.get(), &DataManager::chnDelayChanged);
    QSignalSpy state(dm.get(), &DataManager::paramStateChanged);
    dm->setEQGain(3, 5.0);
    dm->setEQFrequency(31, 100);
    dm->setEQQValue(3, 2.0);
    dm->setEQBand(0, 3, 100, 1.0, 2.0, 1, true);
    dm->resetEQ();
    dm->setChnDelay(0, 3.0, true);
    dm->shiftChnDelays({0, 1}, 2.0f);
    dm->setMainVolumePercent(50, true);
    dm->setRelay(3, 1);
    EXPECT_FALSE(dm->saveScene(1));
    char buf[16] = {};
    EXPECT_FALSE(dm->readScene(buf, sizeof buf, 1));
    EXPECT_EQ(eq.count(), 0);
    EXPECT_EQ(delay.count(), 0);
    EXPECT_EQ(state.count(), 0);
    // Nothing reached the model: channel 3's gain stays 0, the level reads 0 %, no scene is
    // loaded, and the presence list still holds 10 entries.
    EXPECT_EQ(ch(3)->getEQGain(3), 0.0);
    EXPECT_EQ(dm->getMainVolumePercent(), 0.0);
    EXPECT_EQ(dm->loadedScene(), -1);
    EXPECT_EQ(dm->scenePresence().size(), 10);
}

TEST(ModelPercent, MapsPercentToDbAndBack)
{
    struct Case { double percent; double db; };
    // The dB values lie on -40 + 0.46 * p, with p clamped to 0..100: 25 % gives -40 + 11.5 =
    // -28.5.
    const Case toDb[] = {{0, -40}, {100, 6}, {150, 6}, {-5, -40}, {50, -17}, {25, -28.5}};
    for (const Case& c : toDb) {
        SCOPED_TRACE(c.percent);
        EXPECT_NEAR(DataManager::percentToDb(c.percent), c.db, 1e-9);
    }
    const Case toPercent[] = {
        {50, -17}, {100, 6}, {0, -40},
        {13, -34.25},   // 12.5 %: halves go up
        {-12, -45.75},  // -12.5 %: halves go toward positive infinity
        {37, -22.98},   // the float the device keeps for 37 % still reads 37
        {37, double(float(DataManager::percentToDb(37)))},
    };
    for (const Case& c : toPercent) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(DataManager::dbToPercent(c.db), c.percent);
    }
}

TEST_F(ModelTest, OnlyOneOfTheManagersOwnChannelsCanBeSelected)
{
    build(false, false);
    dm->selectChannel(4);
    ASSERT_EQ(dm->selectedChannel(), dm->channel(4));
    QSignalSpy changed(dm.get(), &DataManager::selectedChannelChanged);

    // Same id as the selected channel, but not one of the manager's objects: it is refused like
    // null.
    OutputChannel stranger(4, nullptr);   // same id, not the manager's
    dm->setSelectedChannel(&stranger);
    dm->setSelectedChannel(nullptr);
    EXPECT_EQ(dm->selectedChannel(), dm->channel(4));
    // The group is still {4}, left by the earlier selectChannel(4).
    EXPECT_EQ(dm->eqChannels(), QList<OutputChannel*>{dm->channel(4)});
    EXPECT_EQ(changed.count(), 0);

    dm->setSelectedChannel(dm->channel(7));
    EXPECT_EQ(dm->selectedChannel(), dm->channel(7));
    EXPECT_EQ(changed.count(), 1);
}
