/*
 * Lists, for each live setter of the 16x16 parameter image, how to call it, the command code and
 * unpadded payload it must send, and the image offsets with the values expected there afterwards.
 * The list is a template over the device type, so the cases do not name the device class. A test
 * runs call, pads payload to 48 bytes and compares it with what the amplifier received. It then
 * checks each image pair through imageHolds.
 */
#pragma once

#include "bytes.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// Every live setter of the 16x16 image, starting from the default image with source 0:
// the command and payload it must send and where the new value must land in the image.
// Offsets are written out from the amplifier's layout, independently of the device code.
template <typename T>
struct SetterCase
{
    QString name;
    // Runs the setter on a device loaded from the default image.
    std::function<void(T&)> call;
    quint32 cmd;
    // Given without padding; the test appends zero bytes up to 48 before comparing.
    QByteArray payload;
    // Each word is an integer or a float and is checked with the matching reader.
    std::vector<std::pair<int, Bytes::Word>> image; // (image offset, expected value)
};

template <typename T>
std::vector<SetterCase<T>> i16o16SetterCases()
{
    using namespace Bytes;
    constexpr float kQ = 0.7071067690849304f;
    // The mask setters show how bits map to the image. 0x4005 sets bits 0, 2 and 14, expected as 1
    // at 16468, 16476 and 16468 + 14*4 = 16524, while bit 1 gives 0 at 16472.
    // setInputEnableMask(2, 0x6) gives 0, 1, 1, 0 at 2144, 2148, 2152 and 2156.
    return {
        {"setMainVolume", [](T& t) { t.setMainVolume(-3.0, -6.0, true, false); }, 0x20000002,
         words({F{-3}, F{-6}, F{1}, F{0}}), {{16452, F{-3}}, {16456, F{-6}}, {16460, F{1}}, {16464, F{0}}}},
        {"setSourceVolume", [](T& t) { t.setSourceVolume(-1.0, 0.0, false, true); }, 0x2000001F,
         words({F{-1}, F{0}, F{0}, F{1}}), {{16452, F{-1}}, {16460, F{0}}, {16464, F{1}}}},
        {"setChnVolume", [](T& t) { t.setChnVolume(2, -10.0, false); }, 0x20000009,
         words({I{2}, F{-10}, F{0}, F{0}, F{0}, F{0}}), {{2056, F{-10}}, {2068, F{0}}}},
        {"setChnDelay", [](T& t) { t.setChnDelay(3, 2.5); }, 0x20000009,
         words({I{3}, F{0}, F{2.5}, F{0}, F{1}, F{0}}), {{3088, F{2.5}}}},
        {"setChnPhase", [](T& t) { t.setChnPhase(4, 180.0); }, 0x20000009,
         words({I{4}, F{0}, F{0}, F{180}, F{1}, F{0}}), {{4120, F{180}}}},
        {"setChnBypass", [](T& t) { t.setChnBypass(15, true); }, 0x20000009,
         words({I{15}, F{0}, F{0}, F{0}, F{1}, F{1}}), {{15436, F{1}}}},
        {"setInputVolume", [](T& t) { t.setInputVolume(1, 3, -12.0); }, 0x20000004,
         words({I{1}, I{0}, I{3}, F{-12}, I{0}, I{0}}), {{1064, F{-12}}}},
        {"setRelayMask", [](T& t) { t.setRelayMask(0x4005); }, 0x20000019, words({I{0x4005}}),
         {{16468, F{1}}, {16472, F{0}}, {16476, F{1}}, {16524, F{1}}}},
        {"setInputEnableMask", [](T& t) { t.setInputEnableMask(2, 0x6); }, 0x20000003,
         words({I{2}, I{6}, I{0}, I{0}, I{0}, I{0}}), {{2144, F{0}}, {2148, F{1}}, {2152, F{1}}, {2156, F{0}}}},
        {"setEQEnabled", [](T& t) { t.setEQEnabled(0, 4, 0.0); }, 0x20000005,
         words({I{0}, I{4}, I{0}, I{0}, F{0}, F{50}, F{0}, F{5.8f}, F{0}}, 48), {{448, F{0}}}},
        {"setEQFilterType", [](T& t) { t.setEQFilterType(1, 31, 2); }, 0x20000006,
         words({I{1}, I{31}, I{0}, I{0}, F{0}, F{20}, F{-6}, F{kQ}, F{2}}, 48), {{2032, F{2}}}},
        {"setEQBand lowpass", [](T& t) { t.setEQBand(2, 32, 15000, -12.0, 0.5, 3, true); }, 0x20000007,
         words({I{2}, I{32}, I{0}, I{0}, F{3}, F{15000}, F{-12}, F{0.5}, F{4}}, 48),
         {{3064, F{3}}, {3068, F{15000}}, {3072, F{-12}}, {3076, F{0.5}}}},
        {"setEQBand peaking", [](T& t) { t.setEQBand(0, 10, 1200, 4.5, 2.0, 1, true); }, 0x20000005,
         words({I{0}, I{10}, I{0}, I{0}, F{1}, F{1200}, F{4.5}, F{2}, F{0}}, 48),
         {{572, F{1200}}, {576, F{4.5}}, {580, F{2}}}},
        {"setSpeakerType", [](T& t) { t.setSpeakerType(7, 5, 2); }, 0x2000001B, words({I{7}, I{5}, I{2}}),
         {{7556, I{5}}, {7560, I{2}}}},
        {"setSource", [](T& t) { t.setSource(2); }, 0x2000001A, words({I{2}}), {{16536, I{2}}}},
        {"setDefaultScene", [](T& t) { t.setDefaultScene(4); }, 0x1712005A, words({I{4}}), {{16540, I{4}}}},
        {"setSourcePriority", [](T& t) { t.setSourcePriority(3); }, 0x20000020, words({I{3}}), {{16532, I{3}}}},
        {"setRemoteTime", [](T& t) { t.setRemoteTime(5000); }, 0x20000025, words({I{5000}}), {{16528, I{5000}}}},
    };
}

// Compares exactly, as an int or a float according to the word's kind. The expected floats are
// values such as -10, 2.5 or 0.5 that convert to float without loss, so exact equality is
// meaningful.
inline bool imageHolds(const QByteArray& image, int off, const Bytes::Word& w)
{
    if (std::holds_alternative<Bytes::I>(w))
        return Bytes::i32At(image, off) == std::get<Bytes::I>(w).v;
    return Bytes::f32At(image, off) == std::get<Bytes::F>(w).v;
}
