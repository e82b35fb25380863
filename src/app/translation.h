#pragma once

#include <QString>

class QTranslator;

// The one translator of the process, created on first use.
namespace Translation {

// 1 installs the Chinese texts, 0 the English ones; any other value removes the translator
// so the built-in English texts show. Returns whether a translator is installed afterwards
// (false also when the translation file could not be loaded).
bool install(int language);

// The translation resource of a language ("" for a language without one).
QString fileFor(int language);

// The process's translator (created on first use).
QTranslator* translator();

} // namespace Translation
