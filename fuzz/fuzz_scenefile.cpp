// Scene file reading on arbitrary bytes, for both families, then the import correction on
// whatever was accepted.
#include "scenes/scenefile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (SceneFamily family : {SceneFamily::I8O12, SceneFamily::I16O16, SceneFamily::None}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        SceneFileRecord record = readSceneFile(buffer, family);
        // A refused file has position -1 and no data; an accepted one carries the header's
        // position, whatever it is (only 0..9 is importable).
        if (record.data.isEmpty()) {
            if (record.position != -1)
                std::abort();
            continue;
        }
        if (record.data.size() != sceneSize(family))
            std::abort();
        if (!correctSceneCrossovers(record.data, family))
            std::abort();
        // A well-formed file rebuilds to the same first file-size bytes, apart from the
        // corrected crossover types.
        const QByteArray rebuilt =
            buildSceneFile(family, bytes.mid(24, sceneSize(family)), 0, 0, record.position);
        if (rebuilt.size() != sceneFileSize(family) || rebuilt.mid(24) != bytes.mid(24, sceneSize(family)))
            std::abort();
    }
    return 0;
}
