#include "protocol/cmdrecord.h"

#include "protocol/paramtable.h"

#include <QtEndian>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every command that writes a record, sorted by code, with its record's entry in the table:
// built once from the table, searched on every queued write.
const std::vector<std::pair<quint32, const ParamRecordInfo*>>& writers()
{
    static const auto list = [] {
        std::vector<std::pair<quint32, const ParamRecordInfo*>> out;
        for (const ParamRecordInfo& info : ParamTable::records()) {
            out.emplace_back(quint32(info.cmd), &info);
            for (CmdCode shared : info.sharedCmds)
                if (quint32(shared) != 0 && shared != info.cmd)
                    out.emplace_back(quint32(shared), &info);
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }();
    return list;
}

} // namespace

quint64 recordOf(CmdCode cmd, const QByteArray& payload)
{
    const auto& list = writers();
    const auto it = std::lower_bound(list.begin(), list.end(), quint32(cmd),
                                     [](const auto& entry, quint32 code) { return entry.first < code; });
    if (it == list.end() || it->first != quint32(cmd))
        return 0;
    const ParamRecordInfo& info = *it->second;
    // The record in the top 16 bits (0 stays "none"), then up to three 16-bit key words.
    quint64 key = quint64(int(info.record) + 1) << 48;
    int shift = 32;
    for (int word : info.keyWords) {
        if (word < 0)
            break;
        if (payload.size() < 4 * (word + 1))
            return 0;
        key |= quint64(qFromLittleEndian<quint32>(payload.constData() + 4 * word) & 0xFFFFu) << shift;
        shift -= 16;
    }
    return key;
}
