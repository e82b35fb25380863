#pragma once

#include <QObject>
#include <QString>

// EQ filter lists from and to plain text files (the form room measurement tools write), on
// the selected output and, through the data manager, its link group: an import gives every
// output of the group the same bands. The File menu runs
// them; every outcome is told in the shared notice box.
class EQFilterFlows : public QObject
{
    Q_OBJECT
public:
    // Asks for a file, reads its peaking filters into bands 1..31 (the others set flat) and,
    // once the amplifier has confirmed every band, reports what was imported, clamped,
    // skipped or left out; bands it did not confirm are named instead. Waits in a local
    // event loop for the confirmations. Refused in GEQ mode, without a selected output and
    // without an amplifier.
    static void importFilters();
    static bool importFiltersFrom(const QString& path);
    // Asks for a file and writes the selected output's enabled peaking bands to it.
    static void exportFilters();
    static bool exportFiltersTo(const QString& path);

    // Whether new EQ bands can go to the link group now: an amplifier is connected and no
    // output of the group has its EQ bypassed (the amplifier would keep its bands). When
    // not, the user is told under the given title.
    static bool canSendBands(const QString& noticeTitle);

    // Files larger than this are refused unread.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
};
