// A whole tuning moved to the amplifier through the image difference. The stand-in applies
// commands as the amplifier does: mix commands change its current source's block, and EQ
// band commands of a bypassed output are ignored, so a command sent in the wrong order
// leaves it with another tuning than the tool's.
#include "devicefixture.h"

#include "device/paramimage.h"

namespace {

ParamImage copyOf(const QByteArray& bytes)
{
    ParamImage img(ImageLayout::i16o16());
    EXPECT_TRUE(img.replaceImage(bytes));
    return img;
}

} // namespace

TEST_F(DeviceFixture, ATuningAcrossSourcesAndBypassedOutputsReachesTheAmplifier)
{
    // The amplifier starts on source 0 with outputs 3 and 4 bypassed.
    QByteArray start = amp.image();
    {
        ParamImage s = copyOf(start);
        s.setChnBypass(3, true);
        s.setChnBypass(4, true);
        start = s.bytes();
    }
    amp.setImage(start);
    this->start();
    ASSERT_EQ(dev->paramImage(), start);

    ParamImage target = copyOf(start);
    // the mixes of three sources, the last one chosen being the target source
    target.setSource(3);
    target.setInputVolume(4, 2, -10.0);
    target.setInputEnableMask(5, 0x80);
    target.setSource(2);
    target.setInputVolume(1, 0, -20.0);
    target.setSource(1);
    target.setInputVolume(0, 3, -12.0);
    target.setInputEnableMask(0, 0x9);
    // output 3 stays bypassed with other bands; output 4's bypass is lifted and its bands
    // change; output 6 is bypassed after its bands change
    target.setChnBypass(3, false);
    target.setEQBand(3, 5, 250, -4.5, 2.0, 1, true);
    target.setEQFilterType(3, 6, 9);
    target.setChnBypass(3, true);
    target.setChnBypass(4, false);
    target.setEQBand(4, 0, 40, 3.0, 1.5, 1, true);
    target.setEQBand(6, 30, 16000, -6.0, 4.0, 0, true);
    target.setEQBand(6, 31, 80, -3.0, 0.7071, 4, true);
    target.setChnBypass(6, true);
    target.setChnVolume(6, -7.5, true);

    ASSERT_GT(dev->moveToImage(target.bytes()), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev->paramImage(), target.bytes());
    const QByteArray held = amp.image();
    for (int chn = 0; chn < 16; ++chn) {
        const int r = chn * ImageLayout::i16o16().recordSize;
        EXPECT_EQ(held.mid(r, 1028).toHex(), target.bytes().mid(r, 1028).toHex()) << "output " << chn + 1;
    }
    EXPECT_EQ(held, target.bytes());

    // and back: the amplifier returns to the start
    ASSERT_GT(dev->moveToImage(start), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.image(), start);
}
