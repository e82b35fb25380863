#include "app/translation.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QTranslator>

namespace Translation {

QTranslator* translator()
{
    static QTranslator* t = new QTranslator(QCoreApplication::instance());
    return t;
}

QString fileFor(int language)
{
    switch (language) {
    case 0:
        return QStringLiteral(":/language/lang_en_us.qm");
    case 1:
        return QStringLiteral(":/language/lang_zh_cn.qm");
    default:
        return QString();
    }
}

bool install(int language)
{
    QTranslator* t = translator();
    const QString file = fileFor(language);
    // Removing first makes the application re-read the texts after a switch between two
    // loaded languages as well.
    QCoreApplication::removeTranslator(t);
    if (file.isEmpty())
        return false;
    if (!t->load(file)) {
        qCWarning(lcApp, "Translation: cannot load %s", qPrintable(file));
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

} // namespace Translation
