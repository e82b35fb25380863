// The resource library: images, style sheets and the compiled translations, embedded by
// CMake's resource rules. This function lets a program that loads the library dynamically
// or strips unreferenced objects force the registration; normal users just link the
// library and find the resources at ":/...".
#include <QtGlobal>

void tavoInitResources()
{
    Q_INIT_RESOURCE(tavo_assets);
    Q_INIT_RESOURCE(tavo_language);
}
